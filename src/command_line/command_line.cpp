#include "command_line/command_line.h"

#include <cstdio>
#include <memory>

namespace command_line {

namespace {

// The usage line in lower case, as every tool has always begun its usage text.
class Style : public CLI::Formatter {
 public:
  Style() {
    label("Usage", "usage");
    label("OPTIONS", "options");
    column_width(28);
  }
};

}  // namespace

void SetStyle(CLI::App& app) {
  app.formatter(std::make_shared<Style>());
  app.set_help_flag("-h,--help", "show this text");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::string HelpText(const CLI::App& app) {
  return app.help();
}

std::string MistakeText(const CLI::App& app, std::string_view what) {
  return app.get_name() + ": " + std::string(what) + "\n" +
         Style().make_usage(&app, app.get_name()) + "'" + app.get_name() +
         " --help' tells the rest.\n";
}

void Refuse(const std::string& why) {
  throw CLI::ValidationError(why);
}

std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, int mistakeCode) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    std::fputs(HelpText(app).c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fputs(MistakeText(app, e.what()).c_str(), stderr);
    return mistakeCode;
  }
}

}  // namespace command_line
