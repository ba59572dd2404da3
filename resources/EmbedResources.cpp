// Build tool: writes a C++ source holding the bytes of every file named in a
// resource list, and a function that returns the table of them.
//
//   velkora_embed_resources <list> <output.cpp> <function name>
//
// Bytes are written as string literals, which the compiler reads far faster
// than lists of numbers.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a resource list into C++ source in one pass: each line becomes an Entry with its file's
// bytes loaded, then the byte arrays and the table that refers to them are composed in memory, and
// the result is compared with the output file. A bad line or unreadable file ends the run before
// the output is touched. Arrays are named by their position in the list, which ties a table row to
// its bytes.
struct Entry {
    long number = 0;
    std::string type;
    std::string file;
    std::vector<unsigned char> bytes;
};

void WriteBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
    constexpr std::size_t kPerLine = 96;
    if (bytes.empty()) {
        out << "\"\"";
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Every 96 bytes the literal is closed and a new one opened on the next line; the compiler
        // joins adjacent literals into one.
        if (i % kPerLine == 0) out << (i ? "\"\n    \"" : "\"");
        const unsigned char c = bytes[i];
        // Quotes and backslashes would end or alter the literal, and question marks could form
        // trigraphs.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"' && c != '?') {
            out << static_cast<char>(c);
        } else {
            char escaped[8];
            // Always three octal digits, the most such an escape can take, so a digit after it
            // stays separate: byte 1 followed by '2' becomes \0012.
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out << escaped;
        }
    }
    out << '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <list> <output.cpp> <function name>\n";
        return 2;
    }
    const std::string listPath = argv[1];
    // Without a slash, npos + 1 wraps to 0 and the folder is empty; "a/list.txt" gives "a/".
    const std::string folder = listPath.substr(0, listPath.find_last_of('/') + 1);
    std::ifstream list(listPath);
    if (!list) {
        std::cerr << "cannot read " << listPath << "\n";
        return 1;
    }
    std::vector<Entry> entries;
    std::string line;
    for (int lineNumber = 1; std::getline(list, line); ++lineNumber) {
        std::istringstream fields(line);
        Entry entry;
        if (!(fields >> entry.number)) {
            // The failed number read left the stream in a failed state, which must be cleared
            // before the word can be read. Blank lines and those starting with '#' are skipped.
            fields.clear();
            std::string first;
            if (!(fields >> first) || first[0] == '#') continue;
            std::cerr << listPath << ":" << lineNumber << ": expected a number\n";
            return 1;
        }
        if (!(fields >> entry.type >> entry.file)) {
            std::cerr << listPath << ":" << lineNumber << ": expected <number> <type> <file>\n";
            return 1;
        }
        for (const Entry& earlier : entries) {
            // Number and type together form the key, so one number may serve two types.
            if (earlier.number == entry.number && earlier.type == entry.type) {
                std::cerr << listPath << ":" << lineNumber << ": " << entry.type << " "
                          << entry.number << " is listed twice\n";
                return 1;
            }
        }
        std::ifstream file(folder + entry.file, std::ios::binary);
        if (!file) {
            std::cerr << listPath << ":" << lineNumber << ": cannot read " << entry.file << "\n";
            return 1;
        }
        entry.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }

    std::ostringstream out;
    out << "// Generated from " << listPath << " by velkora_embed_resources.\n"
        << "#include \"resources/EmbeddedResources.h\"\n\nnamespace {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out << "const unsigned char kBytes" << i << "[] =\n    ";
        WriteBytes(out, entries[i].bytes);
        out << ";\n";
    }
    out << "}  // namespace\n\nnamespace resources {\n\nResourceTable " << argv[3] << "() {\n";
    // C++ has no arrays of length zero, so an empty list needs its own return.
    if (entries.empty()) {
        out << "    return {};\n";
    } else {
        out << "    static const EmbeddedResource table[] = {\n";
        // The size comes from the entry, not the array, since a literal adds a zero byte: a 3-byte
        // file gives an array of 4.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out << "        {" << entries[i].number << ", \"" << entries[i].type << "\", \""
                << entries[i].file << "\", {kBytes" << i << ", " << entries[i].bytes.size()
                << "}},\n";
        }
        out << "    };\n    return table;\n";
    }
    out << "}\n\n}  // namespace resources\n";

    // Rewritten only when changed, so that an unchanged table compiles nothing.
    const std::string output = argv[2];
    std::ifstream existing(output, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
    // A missing output file reads as empty text, which differs from the generated source, so it is
    // written.
    if (old != out.str()) {
        std::ofstream written(output, std::ios::binary);
        written << out.str();
        if (!written) {
            std::cerr << "cannot write " << output << "\n";
            return 1;
        }
    }
    return 0;
}
