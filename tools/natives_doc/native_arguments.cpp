// Reading the side tables of argument names and meanings (see native_arguments.h).
#include "native_arguments.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Reads the side tables into one map that every file shares, so the rows of a package may be
// spread over several files and a name repeated in another file still counts as a duplicate.
// ReadArgumentTables finds and orders the files, then readFile parses each line by line. A bad
// line is reported with its file and line number and skipped, so one run can show many mistakes.
std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

void readFile(const std::filesystem::path& path, const std::string& shown, ArgumentTables& tables,
              std::vector<std::string>& errors) {
  std::ifstream in(path);
  std::string line, package;
  for (int number = 1; std::getline(in, line); number++) {
    const std::string text = trimmed(line);
    const std::string where = shown + ":" + std::to_string(number);
    if (text.empty() || text[0] == '#') continue;
    // A header holds for the rows below it up to the next header or the end of the file. After
    // "[]" the package is empty again, so the rows that follow are reported.
    if (text.front() == '[' && text.back() == ']') {
      package = text.substr(1, text.size() - 2);
      continue;
    }
    // Only the first two bars split a row, so the meaning may itself contain bars.
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    if (second == std::string::npos || package.empty()) {
      errors.push_back(where + ": not a row \"NAME | arguments | meaning\" of a [package]");
      continue;
    }
    const std::string name = trimmed(text.substr(0, first));
    NativeArguments row{trimmed(text.substr(first + 1, second - first - 1)), trimmed(text.substr(second + 1)),
                        shown, number};
    // emplace keeps the row that came first; a later one with the same name is only reported.
    if (!tables[package].emplace(name, row).second) errors.push_back(where + ": " + name + " is named twice");
  }
}

}  // namespace

ArgumentTables ReadArgumentTables(const std::string& sourceRoot, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* top : {"vm", "plugins"}) {
    const fs::path dir = fs::path(sourceRoot) / top;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename() == "native_arguments.txt") files.push_back(entry.path());
    }
  }
  // In path order, so that messages come in the same order on every machine.
  std::sort(files.begin(), files.end());
  ArgumentTables tables;
  for (const fs::path& file : files) {
    readFile(file, fs::relative(file, sourceRoot).string(), tables, errors);
  }
  return tables;
}

// For "a, [b, c], d" the count starts at 1, the commas at depth 0 raise it to 3, and the one
// inside the brackets is passed over.
int CountArguments(const std::string& arguments) {
  if (arguments.empty()) return 0;
  int count = 1, depth = 0;
  for (char c : arguments) {
    if (c == '[' || c == '(') depth++;
    if (c == ']' || c == ')') depth--;
    if (c == ',' && depth == 0) count++;
  }
  return count;
}
