/*
 * Turns the text of a menu file into items in two stages: limits on size and nesting first, then
 * the JSON reader and the conversion of each item. The Read helpers pass a failure up as false
 * with the reason already written, and the first failure refuses the whole document. Items are
 * gathered in a local list and handed over only at the end, so a refused document leaves the
 * caller's list empty.
 */
#include "vr/menus/VRMenuConfig.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

using boost::property_tree::ptree;

namespace {

// The deepest nesting of objects and arrays, brackets inside strings not
// counted; stops counting once past the limit.
int NestingDepth(std::string_view text) {
    // {"MenuItem": {"Name": "[x"}} gives 2: the bracket in the label lies inside a string.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxVRMenuNesting) return deepest;
        } else if ((c == '}' || c == ']') && depth > 0) {
            // A stray closing bracket at depth 0 is passed over; a negative depth would make later
            // openings count too low.
            --depth;
        }
    }
    return deepest;
}

// A whole int32 and nothing else: "12abc", "1.5" and "99999999999" are not.
bool ReadInteger(const std::string& text, std::int32_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // "12abc" stops at the "a", short of the end; "99999999999" sets the range error.
    return error == std::errc() && stop == end && begin != end;
}

// The member's value as text; false when it is missing or not a plain value.
bool ReadText(const ptree& item, const char* member, std::string& text, String& reason) {
    const auto found = item.find(member);
    if (found == item.not_found()) {
        reason = String("a MenuItem has no \"") + member + "\"";
        return false;
    }
    // The tree keeps a plain value as the node's text and the contents of an object or array as
    // children, so children mean it is no single value. Numbers and strings both arrive as text,
    // which is why 45 and "45" read alike.
    if (!found->second.empty()) {
        reason = String("\"") + member + "\" of a MenuItem is no single value";
        return false;
    }
    text = found->second.data();
    return true;
}

bool ReadNumber(const ptree& item, const char* member, std::int32_t& value, String& reason) {
    std::string text;
    if (!ReadText(item, member, text, reason)) return false;
    if (ReadInteger(text, value)) return true;
    reason = String("\"") + member + "\" of a MenuItem is no whole 32-bit number: " + text;
    return false;
}

bool ReadItem(const ptree& node, VRMenuItem& item, String& reason) {
    std::string name, actionName, description;
    // The chain stops at the first failing member, so the reason names that one.
    if (!ReadNumber(node, "ParentID", item.ParentID, reason) || !ReadNumber(node, "ActionID", item.ActionID, reason) ||
        !ReadNumber(node, "Position", item.Position, reason) || !ReadText(node, "ActionName", actionName, reason) ||
        !ReadNumber(node, "IconID", item.IconID, reason) || !ReadText(node, "Name", name, reason) ||
        !ReadText(node, "Description", description, reason))
        return false;
    item.ActionName = actionName;
    item.Name = name;
    item.Description = description;
    return true;
}

}  // namespace

bool ParseVRMenuConfig(std::string_view text, VRMenu& items, String& reason) {
    items.clear();
    if (text.size() > kMaxVRMenuFileBytes) {
        reason = "the file is larger than 1 MiB";
        return false;
    }
    if (NestingDepth(text) > kMaxVRMenuNesting) {
        reason = "the file nests deeper than 32 levels";
        return false;
    }
    try {
        ptree tree;
        std::istringstream stream{std::string(text)};
        boost::property_tree::read_json(stream, tree);
        VRMenu read;
        // Walking the children keeps repeated "MenuItem" keys in file order; a lookup by name
        // would give just one of them.
        for (const auto& [key, node] : tree) {
            if (key != "MenuItem") continue;
            // Tested before the item is read: 1000 items pass and the 1001st refuses the file.
            // Members with other names are not counted.
            if (read.size() == kMaxVRMenuItems) {
                reason = "the file holds more than 1000 items";
                return false;
            }
            VRMenuItem item;
            if (!ReadItem(node, item, reason)) return false;
            read.push_back(std::move(item));
        }
        items = std::move(read);
        return true;
    } catch (const std::exception& error) {
        // The JSON reader reports malformed text by throwing; its message becomes the reason.
        reason = error.what();
        return false;
    }
}
