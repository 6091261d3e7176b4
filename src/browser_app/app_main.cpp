// Quillbox in a browser tab: the whole program on the browser host, the reader's keys from the
// page. Drive C: is /drive, which the page keeps in the browser's own storage, over the files the
// program ships (/shipped, read-only on the drive as an installed program's are). There is no
// command interpreter in a page: COMSPEC names one so that DOS-Shell reaches the browser host,
// which says so on the text screen.
// Arguments: the star field's seed (the page gives the time; its tests a fixed one).
#include <cstdlib>

#include "platform/hosts/browser/browser_bridge.h"
#include "platform/hosts/browser/browser_run.h"
#include "shell/shell_program.h"

int main(int argc, char** argv) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = "/drive";
  config.shippedFiles = "/shipped";
  config.env = {{"COMSPEC", "/bin/command.com"}};
  if (argc > 1) config.seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  return platform::RunBrowser(config, {}, platform::PageBridge(), shell::QuillboxProgram);
}
