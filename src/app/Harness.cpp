#include "app/Harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/Modes.h"
#include "app/OutputFile.h"
#include "app/Systems.h"
#include "app/TraceWriter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/fx/AudioMixer.h"
#include "engine/input/ScriptedInput.h"
#include "engine/window/WindowShell.h"

#ifndef LINEHOLD_SOURCE_ASSETS
#define LINEHOLD_SOURCE_ASSETS ""
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

void Error(const std::string& message) { std::fprintf(stderr, "linehold: %s\n", message.c_str()); }

// The assets folder beside the binary (an installed game), else the source
// tree's (a build directory).
fs::path DefaultAssetsDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside / "scenes", ec)) return beside;
  }
  return fs::path(LINEHOLD_SOURCE_ASSETS);
}

// Keeps the world's observable events and log lines in the trace file; the
// log's warnings and errors still reach stderr.
class Tracing {
 public:
  Tracing(lh::World& world, TraceWriter* writer) : world_(world) {
    if (writer)
      world_.SetTraceSink([&world, writer](std::string_view event, std::span<const lh::TraceField> fields) {
        writer->Write(world, event, fields);
      });
    sink_ = lh::Log::AddSink([&world](lh::LogLevel level, std::string_view message) {
      if (level >= lh::LogLevel::Warning)
        std::fprintf(stderr, "%s: %.*s\n", lh::LogLevelName(level), static_cast<int>(message.size()), message.data());
      world.Trace("log", {{"level", std::string(lh::LogLevelName(level))}, {"message", std::string(message)}});
    });
  }
  ~Tracing() {
    lh::Log::RemoveSink(sink_);
    world_.SetTraceSink(nullptr);
  }
  Tracing(const Tracing&) = delete;
  Tracing& operator=(const Tracing&) = delete;

 private:
  lh::World& world_;
  int sink_ = 0;
};

// The game cannot start without a first scene.
std::string EmptySceneList(const lh::AssetDatabase& assets) {
  return assets.DisplayName(assets.AssetsDir() / "scenes.json") + ": the scene list is empty";
}

int CheckAssets(lh::AssetDatabase& assets) {
  std::vector<std::string> problems = assets.CheckAll();
  // A scene list that could not be read is reported already.
  const std::string sceneList = assets.DisplayName(assets.AssetsDir() / "scenes.json");
  if (assets.SceneNameAt(0).empty() &&
      std::none_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.starts_with(sceneList); }))
    problems.push_back(EmptySceneList(assets));
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty())
    std::printf("assets OK: %s\n", assets.AssetsDir().string().c_str());
  else
    std::printf("%zu problem%s in the assets\n", problems.size(), problems.size() == 1 ? "" : "s");
  return problems.empty() ? 0 : 1;
}

// A dump that does not reach the disk fails the run, naming the file and why.
// The file was opened before the first frame (so a bad path or a pipe with no
// reader fails the run before it starts); the dump is written at exit.
bool WriteDump(OutputFile& out, const nlohmann::json& dump) {
  out.Write(dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
  if (!out.Close()) {
    Error(out.Error());
    return false;
  }
  return true;
}

// One frame's real times for --frame-stats, in ms: from the start of the
// frame before to this one's start (the display's pace in a browser), the
// whole frame, and the shell's parts of it (WindowShell::FrameTimes).
struct FrameStat {
  long frame = 0;
  double intervalMs = 0, frameMs = 0, stepMs = 0, drawMs = 0, swapMs = 0;
};

// --frame-stats as it goes: rows are written in batches of about 16 KiB, so an
// hour-long run keeps no more than one batch in memory.
class FrameStatsWriter {
 public:
  bool Open(const std::string& file) {
    if (!out_.Open(file, "the frame statistics")) return false;
    pending_ = "frame,interval_ms,frame_ms,step_ms,draw_ms,swap_ms\n";
    return true;
  }
  void Add(const FrameStat& f) {
    char line[160];
    std::snprintf(line, sizeof line, "%ld,%.3f,%.3f,%.3f,%.3f,%.3f\n", f.frame, f.intervalMs, f.frameMs, f.stepMs,
                  f.drawMs, f.swapMs);
    pending_ += line;
    if (pending_.size() >= kBatchBytes) Flush();
  }
  // The rows still held written, the file closed; false (reported) when any write failed.
  bool Close() {
    Flush();
    if (!out_.Close()) {
      Error(out_.Error());
      return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kBatchBytes = 16 << 10;
  void Flush() {
    if (!pending_.empty()) out_.Write(pending_);
    pending_.clear();
  }
  OutputFile out_;
  std::string pending_;  // rows not yet written, whole lines only
};

// The game's own code begins with the static initialisation of the binary,
// once the dynamic loader has done: the zero of --startup-stats.
const std::chrono::steady_clock::time_point kCodeStarted = std::chrono::steady_clock::now();

double MsSinceCodeStarted(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - kCodeStarted).count();
}

// --startup-stats: the start-up stage by stage, each with when it ended (ms
// since the game's code began) and how long it took, up to the first frame
// on the screen. Written once, at the end of frame 1 (or at exit when no
// frame ran).
class StartupStats {
 public:
  bool Open(const std::string& file) {
    wanted_ = true;
    return out_.Open(file, "the start-up statistics");
  }
  // The time since the stage before ended.
  double SinceLast() const { return MsSinceCodeStarted(std::chrono::steady_clock::now()) - last_; }
  // A stage that ends now and began where the one before ended.
  void Mark(const char* stage) { Add(stage, SinceLast()); }
  // A stage timed by its own clock, ending that long after the one before.
  void Add(const char* stage, double tookMs) {
    last_ += tookMs;
    char line[160];
    std::snprintf(line, sizeof line, "%s,%.3f,%.3f\n", stage, last_, tookMs);
    rows_ += line;
  }
  // The rows written and the file closed, once; false (reported) when a write failed.
  bool Close() {
    if (closed_ || !wanted_) return true;
    closed_ = true;
    out_.Write("stage,at_ms,took_ms\n" + rows_);
    if (!out_.Close()) {
      Error(out_.Error());
      return false;
    }
    return true;
  }

 private:
  OutputFile out_;
  std::string rows_;
  double last_ = 0;
  bool wanted_ = false;  // asked for on the command line
  bool closed_ = false;
};

}  // namespace

// --audio-out: the mixer follows the world after every frame and mixes that
// frame's real time of sound, so the file lasts as long as the frames run
// (a fractional sample is carried to the next frame).
struct AudioRecording {
  OutputFile out;  // opened before the first frame, written at exit
  lh::AudioMixer mixer;
  std::vector<float> frame;
  std::vector<std::int16_t> samples;
  double carry = 0;

  void Add(const lh::World& world) {
    mixer.Follow(world);
    carry += static_cast<double>(world.time().unscaledDeltaTime) * lh::AudioMixer::kRate;
    const auto count = static_cast<std::size_t>(carry);
    carry -= static_cast<double>(count);
    frame.resize(count);
    mixer.Mix(frame);
    for (float x : frame) samples.push_back(static_cast<std::int16_t>(std::lround(x * 32767.0f)));
  }
};

// A canonical 44-byte-header WAV: PCM, mono, 16 bits, little-endian.
// The sound as a WAV file, through the file opened before the first frame.
bool WriteWav(OutputFile& out, const std::vector<std::int16_t>& samples) {
  std::string bytes;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  bytes += "RIFF";
  u32(36 + data);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(lh::AudioMixer::kRate);
  u32(lh::AudioMixer::kRate * 2);
  u16(2);
  u16(16);
  bytes += "data";
  u32(data);
  bytes.reserve(bytes.size() + data);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  out.Write(bytes);
  if (!out.Close()) {
    Error(out.Error());
    return false;
  }
  return true;
}

// Everything a run owns, in the order it is made; members go in reverse.
struct Session::Impl {
  Options options;
  std::string argv0;
  lh::TypeRegistry types;
  std::unique_ptr<lh::AssetDatabase> assets;
  std::unique_ptr<lh::ScriptedInput> script;
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<lh::World> world;
  std::unique_ptr<Tracing> tracing;
  std::unique_ptr<Systems> systems;
  std::unique_ptr<lh::WindowShell> shell;
  long frame = 0;  // frames run (a paused window's frames do not count)
  int status = 0;
  bool running = false;   // Start succeeded and Finish has not run
  bool over = false;      // a frame said the run ends (closed, quit, a failed trace)
  bool finished = false;  // Finish has run; status is final
  // --frame-stats, streamed as the frames run, and when the last frame began.
  std::unique_ptr<FrameStatsWriter> frameStats;
  // --startup-stats, filled as the run starts, written after its first frame.
  std::unique_ptr<StartupStats> startupStats;
  // --dump-state, open from the start, written at exit.
  std::unique_ptr<OutputFile> dump;
  std::optional<std::chrono::steady_clock::time_point> lastFrameStart;
  std::unique_ptr<AudioRecording> audio;  // --audio-out

  // The checks and set-up before the first frame; the exit status when the
  // run cannot start, nothing when it can.
  std::optional<int> Prepare();
  // What an exception from the game's code does to the run.
  template <typename F>
  void Guard(F&& step);
};

std::optional<int> Session::Impl::Prepare() {
  // The start-up's stages are timed whether or not anyone asked; cheap.
  startupStats = std::make_unique<StartupStats>();
  const auto mark = [this](const char* stage) { startupStats->Mark(stage); };
  mark("before_start");  // the loader's leftovers, main, the command line
  const fs::path assetsDir = options.assetsDir.empty() ? DefaultAssetsDir(argv0.c_str()) : fs::path(options.assetsDir);
  if (assetsDir.empty() || !fs::is_directory(assetsDir)) {
    Error("no assets folder found (looked beside the binary and at \"" + assetsDir.string() +
          "\"); give one with --assets DIR");
    return 2;
  }

  RegisterAllTypes(types);
  assets = std::make_unique<lh::AssetDatabase>(assetsDir, types);
  // The modes' own rules over their content, checked with the files.
  AddContentChecks(*assets);
  mark("assets_indexed");
  if (options.checkAssets) return CheckAssets(*assets);
  UseStepByStepTargetSearch(options.stepByStepSearch);

  // Every file of the command line is checked before the game starts.
  if (!options.inputFile.empty()) {
    try {
      script = std::make_unique<lh::ScriptedInput>(lh::ScriptedInput::FromFile(options.inputFile));
    } catch (const lh::ScriptError& e) {
      Error(e.what());
      return 2;
    }
  }
  if (!options.traceFile.empty()) {
    try {
      trace = std::make_unique<TraceWriter>(options.traceFile);
    } catch (const std::exception& e) {
      Error(e.what());
      return 2;
    }
  }
  if (!options.frameStatsFile.empty()) {
    frameStats = std::make_unique<FrameStatsWriter>();
    if (!frameStats->Open(options.frameStatsFile)) {
      frameStats->Close();  // reports why
      return 2;
    }
  }
  if (!options.audioOutFile.empty()) {
    audio = std::make_unique<AudioRecording>();
    if (!audio->out.Open(options.audioOutFile, "the sound")) {
      Error(audio->out.Error());
      return 2;
    }
  }
  if (!options.dumpStateFile.empty()) {
    dump = std::make_unique<OutputFile>();
    if (!dump->Open(options.dumpStateFile, "the state dump")) {
      Error(dump->Error());
      return 2;
    }
  }
  if (!options.startupStatsFile.empty() && !startupStats->Open(options.startupStatsFile)) {
    startupStats->Close();  // reports why
    return 2;
  }

  // A folder with no scene list is not an assets folder: a bad --assets (2);
  // a broken list is broken assets (1).
  if (assets->SceneList().empty() && !assets->SceneListProblem().empty()) {
    Error(assets->SceneListProblem());
    std::error_code ec;
    return fs::exists(fs::symlink_status(assetsDir / "scenes.json", ec)) ? 1 : 2;
  }
  std::string scene = options.scene;
  if (scene.empty()) {
    scene = assets->SceneNameAt(0);
    if (scene.empty()) {
      Error(EmptySceneList(*assets));
      return 1;
    }
  } else if (!assets->HasScene(scene)) {
    Error("--scene: no scene \"" + scene + "\" in " + assets->DisplayName(assetsDir / "scenes.json"));
    return 2;
  }

  world = std::make_unique<lh::World>(options.seed);
  world->SetScreenSize(options.width, options.height);
  tracing = std::make_unique<Tracing>(*world, trace.get());
  assets->Attach(*world);
  systems = std::make_unique<Systems>(*world, *assets, options, script.get());
  if (script) {
    script->SetProjector([this](Vec3 p) { return systems->Project(p); });
    script->SetUiActionHandler([this](const lh::UiAction& a) { systems->HandleUiAction(a); });
  }
  shell = std::make_unique<lh::WindowShell>();
  running = true;
  mark("game_made");  // the files checked, the world and its systems made
  if (!options.headless) {
    lh::ShellOptions shellOptions;
    shellOptions.width = options.width;
    shellOptions.height = options.height;
    std::string error;
    if (!shell->Open(*world, lh::Input::Of(*world), shellOptions, error)) {
      Error(error);
      status = 1;
    }
    const lh::WindowShell::OpenTimes& opened = shell->openTimes();
    startupStats->Add("window_opened", opened.windowMs);
    startupStats->Add("shaders_compiled", opened.rendererMs);
    startupStats->Add("ui_ready", opened.uiMs);
    startupStats->Add("audio_opened", opened.audioMs);
  }
  // The command line's density wins over the display's, as --touch does.
  if (options.density) world->SetScreenDensity(*options.density);
  if (status == 0) Guard([&] { assets->LoadSceneNow(*world, scene); });
  mark("scene_loaded");
  return std::nullopt;
}

template <typename F>
void Session::Impl::Guard(F&& step) {
  try {
    step();
  } catch (const lh::AssetError& e) {
    Error(e.what());
    status = 1;
  } catch (const std::exception& e) {
    Error(std::string("error in frame ") + std::to_string(world->time().frameCount) + ": " + e.what());
    status = 1;
  }
}

Session::Session(const Options& options, const char* argv0) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->argv0 = argv0 ? argv0 : "linehold";
}

Session::~Session() { Finish(); }

bool Session::Start() {
  if (std::optional<int> status = impl_->Prepare()) {
    impl_->status = *status;
    impl_->finished = true;
    return false;
  }
  return impl_->status == 0;
}

bool Session::Frame() {
  Impl& m = *impl_;
  if (!m.running || m.over || m.status != 0 || (m.options.frames && m.frame >= *m.options.frames)) return false;
  using Clock = std::chrono::steady_clock;
  const auto msBetween = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  const Clock::time_point started = Clock::now();
  FrameStat stat;
  m.Guard([&] {
    if (m.options.headless) {
      m.world->Step(m.options.dt);
      stat.stepMs = msBetween(started, Clock::now());
    } else {
      // A scripted windowed run (a screenshot of a scripted scene) keeps the
      // fixed frame time, so it shows what the headless run computes.
      const float dt = m.shell->Pace(*m.world);
      const lh::ShellFrame shown = m.shell->Frame(*m.world, m.script ? m.options.dt : dt);
      if (shown == lh::ShellFrame::Closed) {
        m.over = true;
        return;
      }
      if (shown == lh::ShellFrame::Paused) return;  // hidden or minimised: no frame of the run
      const lh::WindowShell::FrameTimes& parts = m.shell->lastFrameTimes();
      stat.stepMs = parts.stepMs;
      stat.drawMs = parts.drawMs;
      stat.swapMs = parts.swapMs;
    }
    ++m.frame;
    if (m.frame == 1 && m.startupStats) {
      if (m.options.headless) {
        m.startupStats->Mark("first_step");
      } else {
        // The frame's parts counted back from its end; the pacing and the
        // input before the step count with the step.
        const double sinceLast = m.startupStats->SinceLast();
        m.startupStats->Add("first_step", std::max(0.0, sinceLast - stat.drawMs - stat.swapMs));
        m.startupStats->Add("first_draw", stat.drawMs);
        m.startupStats->Add("first_swap", stat.swapMs);
      }
      if (!m.startupStats->Close()) m.status = 1;
    }
    if (m.audio) m.audio->Add(*m.world);
    if (m.frameStats) {
      stat.frame = m.frame;
      stat.intervalMs = m.lastFrameStart ? msBetween(*m.lastFrameStart, started) : 0;
      stat.frameMs = msBetween(started, Clock::now());
      m.frameStats->Add(stat);
    }
    m.lastFrameStart = started;
    if (m.systems->QuitRequested()) m.over = true;
    if (m.trace && m.trace->Failed()) m.over = true;  // reported at the end; the run is no use without its trace
  });
  return !m.over && m.status == 0 && (!m.options.frames || m.frame < *m.options.frames);
}

int Session::Finish() {
  Impl& m = *impl_;
  if (m.finished) return m.status;
  m.finished = true;
  if (!m.running) return m.status;
  m.running = false;
  if (m.status == 0 && !m.options.screenshotFile.empty()) {
    m.Guard([&] {
      std::string error;
      if (!m.shell->Screenshot(*m.world, m.options.screenshotFile, error)) {
        Error(error);
        m.status = 1;
      }
    });
  }
  if (m.frameStats && !m.frameStats->Close()) m.status = 1;
  if (m.audio && !WriteWav(m.audio->out, m.audio->samples)) m.status = 1;
  if (m.startupStats && !m.startupStats->Close()) m.status = 1;
  if (m.dump && !WriteDump(*m.dump, m.systems->Dump())) m.status = 1;
  if (m.script) {
    m.script->SetProjector(nullptr);
    m.script->SetUiActionHandler(nullptr);
  }
  m.shell.reset();
  m.systems.reset();
  m.tracing.reset();
  m.world->RemoveSystem(m.assets.get());
  if (m.trace && !m.trace->Close()) {
    Error(m.trace->Error());
    m.status = 1;
  }
  return m.status;
}

int Run(const Options& options, const char* argv0) {
  Session session(options, argv0);
  if (session.Start())
    while (session.Frame()) {
    }
  return session.Finish();
}

}  // namespace app
