// Reading the command line. Every option takes "--name value" or "--name=value".
#include "platform/host_options.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/audio_mixer.h"

namespace platform {

namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
  if (text.empty()) return false;
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  if (base == 16 && (text.ends_with("h") || text.ends_with("H"))) text.remove_suffix(1);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

// A level in dB from kMinVolumeDb to kMaxVolumeDb ("-6", "+3", "1.5").
bool ParseDecibels(std::string_view text, double& out) {
  if (text.starts_with("+")) text.remove_prefix(1);
  if (text.empty() || text.starts_with("+")) return false;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return false;
  if (!(value >= kMinVolumeDb && value <= kMaxVolumeDb)) return false;
  out = value;
  return true;
}

bool ParsePortRanges(std::string_view text, std::vector<PortRange>& out) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const size_t dash = item.find('-');
    PortRange r;
    if (!ParseNumber(item.substr(0, dash), r.low, 16)) return false;
    r.high = r.low;
    if (dash != std::string_view::npos && !ParseNumber(item.substr(dash + 1), r.high, 16))
      return false;
    if (r.high < r.low) return false;
    out.push_back(r);
  }
  return !out.empty();
}

}  // namespace

const char* OptionsHelp() {
  return "Usage: quillbox [options]\n"
         "  --drive-c DIR          host folder mounted as drive C: (default: .)\n"
         "  --env NAME=VALUE       set a DOS environment variable (repeatable)\n"
         "  --windows-al HEX       AL left by the Windows enhanced-mode query (default 00)\n"
         "  --seed N               seed of the random generator\n"
         "  --scale N              window scale, 1-8 (default 2)\n"
         "  --aspect [4:3]         show the 640x400 picture on a 4:3 screen (640x480)\n"
         "  --fullscreen           start in fullscreen (Alt+Enter toggles)\n"
         "  In the window, Ctrl+F5 saves the picture as quillbox-NNNN.png in the current folder.\n"
         "  --sb-card none|sb2|sbpro|sb16   Sound Blaster model (default sb16)\n"
         "  --sb-port HEX          Sound Blaster base port (default 220)\n"
         "  --sb-irq 2|3|5|7       Sound Blaster interrupt line (default 5)\n"
         "  --sb-out FILE.wav      write the Sound Blaster's own output\n"
         "  --gus-card none|gus    UltraSound (default gus)\n"
         "  --gus-port HEX         UltraSound base port (default 240)\n"
         "  --gus-ram 256|512|1024 UltraSound DRAM in KB (default 1024)\n"
         "  --gus-out FILE.wav     write the UltraSound's own output\n"
         "  --volume DB            master volume, -60 to +24 (default 0); the window's\n"
         "                         Ctrl+F11 and Ctrl+F12 lower and raise it by 2 dB\n"
         "  --sb-gain DB, --gus-gain DB   each card's level in the mix, -60 to +24 (default 0)\n"
         "  --stereo-width PERCENT 0 (mono) to 100 (as the cards play, default)\n"
         "Headless runs:\n"
         "  --headless             no window; virtual time\n"
         "  --keys FILE            key script (key, text, down, up, wait, shot, dump)\n"
         "  --max-frames N         end the run after N frames (exit code 3)\n"
         "  --io-log FILE          log every port access\n"
         "  --io-log-ports LO-HI,...  only these ports (hexadecimal)\n"
         "  --audio-out FILE.wav   the mixed output, 44100 Hz 16-bit stereo\n"
         "A headless run whose script is used up goes on until the program ends by itself;\n"
         "give --max-frames to bound it.\n";
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
  ParsedOptions out;
  MachineConfig& c = out.config;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string_view inlineValue;
    bool hasInline = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
      hasInline = true;
    }
    auto fail = [&](const std::string& why) {
      out.error = why;
      return out;
    };
    // The value of an option that takes one.
    std::string_view value;
    auto takeValue = [&]() -> bool {
      if (hasInline) {
        value = inlineValue;
        return true;
      }
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    auto flag = [&]() { return !hasInline; };
    const std::string n(name);

    if (n == "--help" || n == "-h") {
      out.help = true;
    } else if (n == "--headless") {
      if (!flag()) return fail("--headless takes no value");
      c.headless = true;
    } else if (n == "--fullscreen") {
      if (!flag()) return fail("--fullscreen takes no value");
      c.fullscreen = true;
    } else if (n == "--aspect") {
      // "--aspect" alone or "--aspect 4:3".
      if (hasInline) {
        if (inlineValue != "4:3") return fail("--aspect knows only 4:3");
      } else if (i + 1 < argc && std::string_view(argv[i + 1]) == "4:3") {
        ++i;
      }
      c.aspect = true;
    } else if (n == "--drive-c" || n == "--keys" || n == "--io-log" || n == "--audio-out" ||
               n == "--sb-out" || n == "--gus-out") {
      if (!takeValue() || value.empty()) return fail(n + " needs a file or folder name");
      std::string& target = n == "--drive-c"   ? c.driveC
                            : n == "--keys"    ? c.keysFile
                            : n == "--io-log"  ? c.ioLog
                            : n == "--sb-out"  ? c.sbOut
                            : n == "--gus-out" ? c.gusOut
                                               : c.audioOut;
      target = std::string(value);
    } else if (n == "--volume" || n == "--sb-gain" || n == "--gus-gain") {
      double& target = n == "--volume" ? c.volumeDb : n == "--sb-gain" ? c.sbGainDb : c.gusGainDb;
      if (!takeValue() || !ParseDecibels(value, target))
        return fail(n + " needs a level in dB from -60 to +24");
    } else if (n == "--stereo-width") {
      if (!takeValue() || !ParseNumber(value, c.stereoWidth) || c.stereoWidth < 0 ||
          c.stereoWidth > 100)
        return fail("--stereo-width needs a percentage from 0 to 100");
    } else if (n == "--env") {
      if (!takeValue()) return fail("--env needs NAME=VALUE");
      const size_t eq = value.find('=');
      if (eq == std::string_view::npos || eq == 0) return fail("--env needs NAME=VALUE");
      c.env.emplace_back(std::string(value.substr(0, eq)), std::string(value.substr(eq + 1)));
    } else if (n == "--windows-al") {
      if (!takeValue() || !ParseNumber(value, c.windowsAl, 16))
        return fail("--windows-al needs a hexadecimal byte");
    } else if (n == "--seed") {
      uint32_t seed = 0;
      if (!takeValue() || !ParseNumber(value, seed)) return fail("--seed needs a number");
      c.seed = seed;
    } else if (n == "--scale") {
      if (!takeValue() || !ParseNumber(value, c.scale) || c.scale < 1 || c.scale > 8)
        return fail("--scale needs a number from 1 to 8");
    } else if (n == "--max-frames") {
      uint64_t frames = 0;
      if (!takeValue() || !ParseNumber(value, frames)) return fail("--max-frames needs a number");
      c.maxFrames = frames;
    } else if (n == "--io-log-ports") {
      if (!takeValue() || !ParsePortRanges(value, c.ioLogPorts))
        return fail("--io-log-ports needs LO-HI,... in hexadecimal");
    } else if (n == "--sb-card") {
      if (!takeValue()) return fail("--sb-card needs none, sb2, sbpro or sb16");
      if (value == "none")
        c.sbModel = SbModel::kNone;
      else if (value == "sb2")
        c.sbModel = SbModel::kSb2;
      else if (value == "sbpro")
        c.sbModel = SbModel::kSbPro;
      else if (value == "sb16")
        c.sbModel = SbModel::kSb16;
      else
        return fail("--sb-card needs none, sb2, sbpro or sb16");
    } else if (n == "--sb-port" || n == "--gus-port") {
      // The ports the cards' jumpers offer; ULTRASND names its port by one digit.
      const bool sb = n == "--sb-port";
      uint16_t& port = sb ? c.sbPort : c.gusPort;
      const uint16_t highest = sb ? 0x280 : 0x260;
      if (!takeValue() || !ParseNumber(value, port, 16) || port < 0x210 || port > highest ||
          (port & 0x0F) != 0)
        return fail(n + (sb ? " needs 210, 220, ... 280" : " needs 210, 220, ... 260"));
    } else if (n == "--sb-irq") {
      if (!takeValue() || !ParseNumber(value, c.sbIrq) ||
          (c.sbIrq != 2 && c.sbIrq != 3 && c.sbIrq != 5 && c.sbIrq != 7))
        return fail("--sb-irq needs 2, 3, 5 or 7");
    } else if (n == "--gus-card") {
      if (!takeValue()) return fail("--gus-card needs none or gus");
      if (value == "none")
        c.gusModel = GusModel::kNone;
      else if (value == "gus")
        c.gusModel = GusModel::kGus;
      else
        return fail("--gus-card needs none or gus");
    } else if (n == "--gus-ram") {
      if (!takeValue() || !ParseNumber(value, c.gusRamKb) ||
          (c.gusRamKb != 256 && c.gusRamKb != 512 && c.gusRamKb != 1024))
        return fail("--gus-ram needs 256, 512 or 1024");
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }
  if (!c.headless && (!c.keysFile.empty() || c.maxFrames || !c.audioOut.empty()))
    out.error = "--keys, --max-frames and --audio-out need --headless";
  if (c.sbModel != SbModel::kNone && c.gusModel != GusModel::kNone && c.sbPort == c.gusPort)
    out.error = "the Sound Blaster and the UltraSound cannot share a port: move one of them";
  return out;
}

}  // namespace platform
