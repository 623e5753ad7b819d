// Writes docs/natives.md to standard output: every package of natives that the program registers
// at boot with every plugin requested, in registration order, with the plugin that registers it,
// each with its rows in table order (name, kind and type text as the compiler stored them, the
// values of integer constants, and the argument names and meanings of the side tables beside the
// native tables). The docs test compares it with the file.
// Usage: zelm_natives_doc SOURCE_ROOT
#include <cinttypes>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "native_arguments.h"

#include "environments.h"
#include "machine.h"
#include "machine_setup.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "string_values.h"
#include "variables.h"

namespace {

const char* const pluginKeys[] = {"security", "scurl",  "sxml",   "vuviz2a24", "zerirezaredad", "audio",  "kq7engine",
                                  "serialio", "sqlite3", "joypad", "sensor",    "spdf",          "speech", "svrpn"};

std::string text(const Mmachine* m, int32_t bare) {
  const char* t = Mbarestr(m, bare);
  return t ? t : "";
}

// Bars would end a cell of the table.
std::string cell(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

std::string kindOf(int32_t kind) {
  if (kind >= 0) return "function of " + std::to_string(kind);
  if (kind == -3 || kind == -5) return "type";
  return "constant";
}

// Flags read better in hexadecimal: large values show both.
std::string constantValue(int32_t value) {
  std::string text = std::to_string(value);
  if (value >= 4096) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%" PRIX32, static_cast<uint32_t>(value));
    text += std::string(" (") + hex + ")";
  }
  return text;
}

struct Row {
  std::string name, type;
  int32_t kind;
  int32_t value;  // the value word
};

// The rows of a side table that the package does not have, or that name another count of arguments
// than its row takes.
void checkArguments(const std::string& package, const std::vector<Row>& rows,
                    const std::map<std::string, NativeArguments>& table, std::vector<std::string>& errors) {
  std::set<std::string> names;
  for (const Row& row : rows) names.insert(row.name);
  for (const auto& entry : table) {
    const NativeArguments& a = entry.second;
    const std::string where = a.file + ":" + std::to_string(a.line) + ": ";
    if (!names.count(entry.first)) errors.push_back(where + package + " has no row " + entry.first);
  }
  for (const Row& row : rows) {
    auto found = table.find(row.name);
    if (found == table.end()) continue;
    const NativeArguments& a = found->second;
    const std::string where = a.file + ":" + std::to_string(a.line) + ": " + row.name;
    // A native whose arguments have no names shows its meaning alone.
    const int expected = row.kind >= 0 ? row.kind : 0;
    if (!a.arguments.empty() && CountArguments(a.arguments) != expected) {
      errors.push_back(where + " names " + std::to_string(CountArguments(a.arguments)) + " arguments, its row " +
                       std::to_string(expected));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: zelm_natives_doc SOURCE_ROOT\n");
    return 2;
  }
  std::vector<std::string> errors;
  const ArgumentTables arguments = ReadArgumentTables(argv[1], errors);
  for (const char* key : pluginKeys) SCregistStaticPlugin(key);
  if (SCinit(&mzelm, ZELM_BOOT_TAPE_WORDS)) {
    fprintf(stderr, "natives_doc: the machine did not start\n");
    return 1;
  }
  Mmachine* m = &mzelm;
  std::vector<int32_t> packages;
  for (int32_t env = MMgetglobal(m, 5); ISREF(env); env = MMfetch(m, OTOP(env), ENV_NEXT)) {
    packages.push_back(OTOP(MMfetch(m, OTOP(env), ENV_PACKAGE)));
  }
  printf("# Natives\n\nEvery package of natives that `zelmvm` registers (with every plugin started), in the\n"
         "order of registration, and its rows in table order: each function's arguments, first to last,\n"
         "and what it does, and the value of each integer constant. Made by `tools/natives_doc.sh` from\n"
         "the program's tables and the `native_arguments.txt` file beside them.\n");
  std::set<std::string> documented;
  for (auto p = packages.rbegin(); p != packages.rend(); ++p) {
    const std::string package = text(m, MMfetch(m, *p, PAK_NAME));
    std::vector<Row> rows;
    for (int32_t var = MMfetch(m, *p, PAK_VARS); ISREF(var); var = MMfetch(m, OTOP(var), VAR_NEXT)) {
      const int32_t r = OTOP(var);
      rows.insert(rows.begin(), Row{text(m, MMfetch(m, r, VAR_NAME)), text(m, MMfetch(m, r, VAR_TYPE)),
                                    OTOI(MMfetch(m, r, VAR_KIND)), MMfetch(m, r, VAR_VALUE)});
    }
    static const std::map<std::string, NativeArguments> none;
    auto table = arguments.find(package);
    const auto& described = table == arguments.end() ? none : table->second;
    if (table != arguments.end()) documented.insert(package);
    checkArguments(package, rows, described, errors);
    printf("\n## %s\n\n", package.c_str());
    if (const char* plugin = SCpluginOfPackage(package)) {
      printf("Registered by the plugin `%s` (the line `plugin %s` of `vbq.ini` starts it).\n\n", plugin, plugin);
    }
    printf("| name | kind | type | arguments | meaning |\n|---|---|---|---|---|\n");
    for (const Row& row : rows) {
      std::string kind = kindOf(row.kind);
      if (kind == "constant" && row.type == "I") kind += " " + constantValue(OTOI(row.value));
      auto found = described.find(row.name);
      const NativeArguments blank;
      const NativeArguments& a = found == described.end() ? blank : found->second;
      printf("| `%s` | %s | %s | %s | %s |\n", cell(row.name).c_str(), kind.c_str(),
             row.type.empty() ? "" : ("`" + cell(row.type) + "`").c_str(), cell(a.arguments).c_str(),
             cell(a.meaning).c_str());
    }
  }
  for (const auto& entry : arguments) {
    if (!documented.count(entry.first)) {
      const NativeArguments& first = entry.second.begin()->second;
      errors.push_back(first.file + ":" + std::to_string(first.line) + ": no package " + entry.first);
    }
  }
  // Plugins with threads of their own (the audio manager's) must stop them before the libraries'
  // exit handlers run.
  SCfreeDLLs(m);
  for (const std::string& error : errors) fprintf(stderr, "natives_doc: %s\n", error.c_str());
  return errors.empty() ? 0 : 1;
}
