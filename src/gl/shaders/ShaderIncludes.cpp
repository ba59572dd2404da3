/*
 * Replaces each include directive in a shader's source with the named shader's text, itself
 * expanded depth first. All levels append to one output string and share one chain of open names,
 * which is how a cycle is caught. The first failure unwinds the whole recursion with its reason,
 * and the caller's output is then left untouched.
 */
#include "gl/shaders/ShaderIncludes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const kDirective = "//@include ";
// Headers included many times over by headers included many times over
// would still end: this bounds the work as well as the text.
constexpr std::size_t kMaxExpandedSize = 4u << 20;

struct Expansion {
    const ShaderIncludeLookup& lookup;
    std::vector<String> chain;  // names being expanded, outermost first
    String* failure;

    bool Fail(const String& directive, const char* reason) {
        *failure = "\"" + directive + "\" " + reason;
        return false;
    }

    bool Expand(const String& source, String* out) {
        std::size_t pos = 0;
        for (;;) {
            const std::size_t at = source.find(kDirective, pos);
            if (at == String::npos) {
                out->append(source, pos, String::npos);
                break;
            }
            const std::size_t lineEnd = std::min(source.find('\n', at), source.size());
            const std::size_t open = source.find('"', at + std::strlen(kDirective));
            const std::size_t close = open < lineEnd ? source.find('"', open + 1) : String::npos;
            // A missing quote gives npos, and a quote on a later line lies past lineEnd; both fail
            // here.
            if (open >= lineEnd || close >= lineEnd)
                return Fail(source.Substring(at, lineEnd - at).Trim(), "has no quoted name");
            const String directive = source.Substring(at, close + 1 - at);
            const String name = source.Substring(open + 1, close - open - 1);
            const String* included = lookup(name);
            if (!included) return Fail(directive, "names no shader");
            // Only names still open count: one header included twice side by side is allowed, A
            // within A is not.
            if (std::find(chain.begin(), chain.end(), name) != chain.end())
                return Fail(directive, "includes itself through its own includes");

            out->append(source, pos, at - pos);
            chain.push_back(name);
            const bool ok = Expand(*included, out);
            chain.pop_back();
            if (!ok) return false;
            // Whatever follows the closing quote on the line is copied through.
            pos = close + 1;
        }
        // The output is shared by all levels, so this measures the whole text so far as each level
        // finishes.
        if (out->size() > kMaxExpandedSize) {
            *failure = "the expansion grows beyond " + String(kMaxExpandedSize) + " bytes";
            return false;
        }
        return true;
    }
};

}  // namespace

bool ExpandShaderIncludes(const String& source, const ShaderIncludeLookup& lookup, String* expanded,
                          String* failure) {
    String ignored;
    Expansion expansion{lookup, {}, failure ? failure : &ignored};
    String out;
    if (!expansion.Expand(source, &out)) return false;
    *expanded = std::move(out);
    return true;
}
