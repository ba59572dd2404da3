// The shader catalogue's documents, include lines and injected defines;
// nothing here needs a GL context.
#include <gtest/gtest.h>

#include <map>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderIncludes.h"
#include "gl/shaders/ShaderManager.h"

namespace {

// A lookup over a fixed table of (name, source) for one stage.
ShaderIncludeLookup TableLookup(const std::map<String, String>& table) {
    // The table is captured by reference and the result points into it, so the table must outlive
    // the lookup. Null stands for an unknown name, which the expansion reports as "names no
    // shader".
    return [&table](const String& name) -> const String* {
        auto found = table.find(name);
        return found == table.end() ? nullptr : &found->second;
    };
}

}  // namespace

TEST(ShaderDocument, ReadsNameKindStagesAndGeometryParameters) {
    ShaderManager catalogue;
    const String document =
        "<Shader Name=\"Cut\" Type=\"Full\">\n"
        "  <Vert>\n    <![CDATA[\n  void main() {}\n\n  ]]>\n  </Vert>\n"
        "  <Geom VertexCount=\"2\" InputType=\"4\" OutputType=\"3\"><![CDATA[geometry]]></Geom>\n"
        "  <Frag><![CDATA[a < b && c]]></Frag>\n"
        "</Shader>";
    ASSERT_TRUE(ShaderManager::ParseDocument(catalogue, document));
    ASSERT_EQ(catalogue.Entries().size(), 1u);
    const auto& info = *catalogue.Entries()[0];
    EXPECT_EQ(info.kind, ShaderManager::kFull);
    EXPECT_EQ(info.name, "Cut");
    // The white space around a stage's text is trimmed, and one line break is then put on each
    // side. The break in front is why expanded sources begin with one for each level of nesting.
    EXPECT_EQ(info.vertexSource, "\nvoid main() {}\n");
    EXPECT_EQ(info.geometrySource, "\ngeometry\n");
    // CDATA passes < and && through untouched, where plain XML text would need them escaped.
    EXPECT_EQ(info.fragmentSource, "\na < b && c\n");
    EXPECT_EQ(info.vertexCount, 2);
    EXPECT_EQ(info.inputType, 4);
    EXPECT_EQ(info.outputType, 3);
    EXPECT_FALSE(info.shader);
}

TEST(ShaderDocument, KindsFollowTheTypeAttribute) {
    // The type is matched with its case, so "full" is plain, just like a missing attribute. An
    // element without any stages is still a valid entry.
    const struct {
        const char* document;
        std::int32_t kind;
    } cases[] = {
        {"<Shader Name=\"A\" Type=\"Header\"/>", ShaderManager::kHeader},
        {"<Shader Name=\"A\" Type=\"Full\"/>", ShaderManager::kFull},
        {"<Shader Name=\"A\" Type=\"full\"/>", ShaderManager::kPlain},
        {"<Shader Name=\"A\"/>", ShaderManager::kPlain},
    };
    for (const auto& c : cases) {
        ShaderManager catalogue;
        ASSERT_TRUE(ShaderManager::ParseDocument(catalogue, c.document)) << c.document;
        EXPECT_EQ(catalogue.Entries().at(0)->kind, c.kind) << c.document;
    }
}

TEST(ShaderDocument, AbsentPartsReadAsEmptyAndZero) {
    ShaderManager catalogue;
    // A missing name does not reject the document. A missing stage reads as "" without the added
    // line breaks, so it can be told from one that has text.
    ASSERT_TRUE(ShaderManager::ParseDocument(catalogue, "<Shader><Frag><![CDATA[x]]></Frag></Shader>"));
    const auto& info = *catalogue.Entries()[0];
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.vertexSource, "");
    EXPECT_EQ(info.geometrySource, "");
    EXPECT_EQ(info.fragmentSource, "\nx\n");
    EXPECT_EQ(info.vertexCount, 0);
}

TEST(ShaderDocument, TextsWithoutAShaderElementAddNothing) {
    // The fourth text has the right element but does not close it, so it fails as malformed XML.
    // The others are empty, not XML, rooted in another element, or only a comment.
    for (const char* text : {"", "not xml at all", "<Program Name=\"A\"/>", "<Shader Name=\"A\">", "<!-- -->"}) {
        ShaderManager catalogue;
        EXPECT_FALSE(ShaderManager::ParseDocument(catalogue, text)) << text;
        EXPECT_TRUE(catalogue.Entries().empty()) << text;
    }
}

TEST(ShaderIncludeExpansion, ExpandsNestedIncludesInPlace) {
    const std::map<String, String> table = {
        {"Version", "#version 430\n"},
        {"Middle", "//@include \"Version\"\nfloat middle;\n"},
        {"Outer", "//@include \"Middle\"\n//@include \"Version\""},
    };
    String expanded;
    String failure;
    // Just the directive up to its closing quote is replaced. The line break after it stays, which
    // explains the doubled breaks in the result, and so does the " C" behind a directive in
    // mid-line. Version comes in three times: repeating an include is allowed, and only nesting it
    // in itself is an error.
    ASSERT_TRUE(ExpandShaderIncludes("A\n//@include \"Outer\"\nB //@include \"Version\" C", TableLookup(table),
                                     &expanded, &failure))
        << failure;
    EXPECT_EQ(expanded, "A\n#version 430\n\nfloat middle;\n\n#version 430\n\nB #version 430\n C");
}

TEST(ShaderIncludeExpansion, SourcesWithoutIncludesAreUnchanged) {
    const std::map<String, String> table;
    // The old content must be replaced, not appended to. The call also shows that the failure
    // argument may be null.
    String expanded = "old";
    ASSERT_TRUE(ExpandShaderIncludes("// include \"x\"\nvoid main(){}", TableLookup(table), &expanded, nullptr));
    EXPECT_EQ(expanded, "// include \"x\"\nvoid main(){}");
}

TEST(ShaderIncludeExpansion, UnresolvableDirectivesFailAndNameTheDirective) {
    const std::map<String, String> table = {
        {"Loop A", "//@include \"Loop B\"\n"},
        {"Loop B", "x\n//@include \"Loop A\"\n"},
        {"Self", "//@include \"Self\""},
        {"Broken Inside", "//@include \"Missing\"\n"},
    };
    // The quoted name has to open and close on the directive's own line; in the third case
    // "Version" on the next line is not taken for it. For "Broken Inside" the message names the
    // inner directive that failed, not the outer one.
    const struct {
        const char* source;
        const char* expectedInFailure;
    } cases[] = {
        {"//@include \"Missing\"\nvoid main(){}", "\"//@include \"Missing\"\" names no shader"},
        {"//@include \"Unclosed\nvoid main(){}", "\"//@include \"Unclosed\" has no quoted name"},
        {"//@include Unquoted\n\"Version\"", "\"//@include Unquoted\" has no quoted name"},
        {"//@include \"Loop A\"", "includes itself"},
        {"//@include \"Self\"", "includes itself"},
        {"//@include \"Broken Inside\"", "\"//@include \"Missing\"\" names no shader"},
    };
    for (const auto& c : cases) {
        // On failure the output must keep this text, so a caller cannot end up with a
        // half-expanded source.
        String expanded = "untouched";
        String failure;
        EXPECT_FALSE(ExpandShaderIncludes(c.source, TableLookup(table), &expanded, &failure)) << c.source;
        EXPECT_NE(failure.find(c.expectedInFailure), String::npos) << c.source << " gave " << failure;
        EXPECT_EQ(expanded, "untouched");
    }
}

TEST(ShaderIncludeExpansion, ExponentialIncludeTreesStopAtTheSizeBound) {
    // Each level includes the one below twice: 2^40 copies unless bounded.
    std::map<String, String> table = {{"L0", String(64, 'x')}};
    for (int level = 1; level <= 40; ++level) {
        const String below = String::Format("//@include \"L%d\"\n", level - 1);
        table[String::Format("L%d", level)] = below + below;
    }
    String expanded;
    String failure;
    EXPECT_FALSE(ExpandShaderIncludes("//@include \"L40\"", TableLookup(table), &expanded, &failure));
    EXPECT_NE(failure.find("grows beyond"), String::npos) << failure;
}

TEST(ShaderDefines, InjectionPlacesAndReplacesDefineLines) {
    // A define goes directly after the #version line, or at the very start when there is none. If
    // the name is already defined, its line is replaced in place. Names match as a whole, so AB
    // and A_B do not count as A, and a line without an ending gets one.
    const struct {
        const char* source;
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {"void main(){}", "A", "1", "#define A 1\nvoid main(){}"},
        {"", "A", "1", "#define A 1\n"},
        {"#version 430 compatibility\nvoid main(){}", "A", "1",
         "#version 430 compatibility\n#define A 1\nvoid main(){}"},
        {"\n\n  #version 330\nx", "A", "1", "\n\n  #version 330\n#define A 1\nx"},
        {"#version 430", "A", "1", "#version 430\n#define A 1\n"},
        {"// #version in a comment\nx", "A", "1", "#define A 1\n// #version in a comment\nx"},
        {"#define A 1\nx", "A", "2", "#define A 2\nx"},
        {"#define A 1\nx", "A", "1", "#define A 1\nx"},
        {"#version 430\n#define AB 1\nx", "A", "2", "#version 430\n#define A 2\n#define AB 1\nx"},
        {"#define A_B 1\n#define A 1\nx", "A", "3", "#define A_B 1\n#define A 3\nx"},
        {"x\n#define A", "A", "5", "x\n#define A 5\n"},
    };
    for (const auto& c : cases) {
        // InjectDefines edits the string it is given, so each case works on its own copy.
        String source(c.source);
        Shader::InjectDefines(source, c.name, c.value);
        EXPECT_EQ(source, c.expected) << "source: " << c.source;
    }
}

TEST(ShaderDefines, SecondInjectionWithAnotherValueReplacesTheFirst) {
    String source = "#version 430\nvoid main(){}";
    Shader::InjectDefines(source, "LEVEL", "1");
    Shader::InjectDefines(source, "LEVEL", "2");
    EXPECT_EQ(source, "#version 430\n#define LEVEL 2\nvoid main(){}");
    // Injecting the value that is already there must change nothing, so repeating an injection
    // does not pile up lines.
    Shader::InjectDefines(source, "LEVEL", "2");
    EXPECT_EQ(source, "#version 430\n#define LEVEL 2\nvoid main(){}");
}
