// Stand-in for the decoder in the mailbox benchmark: "FILE -x" copies every part it finds in the
// mail FILE (from its " go_7+." line through its " stop_7+." line) into the part file the header
// names (lower case, ".7pl" for a single part); "FILE" alone writes the original the part's
// header names, with the header's length. Each call appends its arguments to the file named by
// BENCH_CODER_LOG. It codes nothing; it lets a run do the work of a real mailbox.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The name field of a header line (from column 20, to its first blank), and the length after it.
std::string nameOf(const std::string& header, long* length) {
    std::string name = header.size() > 19 ? header.substr(19, 12) : "";
    name = name.substr(0, name.find(' '));
    *length = header.size() > 39 ? std::strtol(header.substr(32, 7).c_str(), nullptr, 10) : 0;
    return name;
}

void extract(const char* mail) {
    std::ifstream in(mail);
    std::ofstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 7, " go_7+.") == 0) {
            long length = 0;
            const std::string name = lower(nameOf(line, &length));
            out.close();
            out.open(name.substr(0, name.find('.')) + ".7pl");
        }
        if (out.is_open()) out << line << '\n';
        if (line.compare(0, 9, " stop_7+.") == 0) out.close();
    }
}

void decode(const char* part) {
    std::ifstream in(part);
    std::string header;
    std::getline(in, header);
    long length = 0;
    const std::string name = lower(nameOf(header, &length));
    if (name.empty()) return;
    std::ofstream(name) << std::string(static_cast<std::size_t>(length > 0 ? length : 1), 'x');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (const char* log = std::getenv("BENCH_CODER_LOG"))
        std::ofstream(log, std::ios::app) << argv[1] << '\n';
    if (argc > 2 && std::strcmp(argv[2], "-x") == 0) extract(argv[1]);
    else decode(argv[1]);
    return 0;
}
