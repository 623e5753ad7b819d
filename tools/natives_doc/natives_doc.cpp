// Writes docs/natives.md to standard output: every package of natives that the program registers
// at boot with every plugin requested, in registration order, each with its rows in table order
// (name, kind and type text as the compiler stored them). The docs test compares it with the file.
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace

int main() {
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
         "order of registration, and its rows in table order. Made by `tools/natives_doc.sh`.\n");
  for (auto p = packages.rbegin(); p != packages.rend(); ++p) {
    std::vector<int32_t> rows;
    for (int32_t var = MMfetch(m, *p, PAK_VARS); ISREF(var); var = MMfetch(m, OTOP(var), VAR_NEXT)) rows.push_back(OTOP(var));
    printf("\n## %s\n\n| name | kind | type |\n|---|---|---|\n", text(m, MMfetch(m, *p, PAK_NAME)).c_str());
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
      const std::string type = cell(text(m, MMfetch(m, *r, VAR_TYPE)));
      printf("| `%s` | %s | %s |\n", cell(text(m, MMfetch(m, *r, VAR_NAME))).c_str(),
             kindOf(OTOI(MMfetch(m, *r, VAR_KIND))).c_str(), type.empty() ? "" : ("`" + type + "`").c_str());
    }
  }
  // Plugins with threads of their own (the audio manager's) must stop them before the libraries'
  // exit handlers run.
  SCfreeDLLs(m);
  return 0;
}
