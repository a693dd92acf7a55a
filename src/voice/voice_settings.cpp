/*
 * Builds the settings in layers: the built-in model table, then the models folder and the checker
 * program, and with test hooks the environment's overrides last. model_of picks from that table by
 * position, so its indices and the order of the table must change together.
 */
#include "voice/voice_settings.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "host/app_paths.h"
#include "voice/model_trial.h"

namespace ormavel::voice {
namespace {

std::vector<VoiceModelSpec> published_models() {
  const std::string base = ORMAVEL_VOICE_MODEL_BASE;
  return {
      {"fast", "ggml-base-q5_1.bin", base + "ggml-base-q5_1.bin", 40'000'000, 59'707'625,
       "422f1ae452ade6f30a004d7e5c6a43195e4433bc370bf23fac9cc591f01a8898"},
      {"standard", "ggml-small-q5_1.bin", base + "ggml-small-q5_1.bin", 150'000'000, 190'085'487,
       "ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb"},
      {"accurate", "ggml-large-v3-turbo-q5_0.bin", base + "ggml-large-v3-turbo-q5_0.bin", 400'000'000, 574'041'195,
       "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2"},
  };
}

#ifdef ORMAVEL_TEST_HOOKS
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

/// A JSON file {"fast": {"url", "size", "sha256", "minBytes"}, ...} that points the models at a
/// local server; a key it lacks or gets wrong keeps the published entry.
void apply_test_models(std::vector<VoiceModelSpec>& models, const std::string& file) {
  // A file that cannot be opened or parsed does not throw here: parse gives a discarded value,
  // which is not an object, so the table stays as it was.
  std::ifstream in(file);
  const auto table = nlohmann::json::parse(in, nullptr, false);
  if (!table.is_object()) return;
  for (auto& spec : models) {
    const auto it = table.find(spec.key);
    if (it == table.end() || !it->is_object()) continue;
    const auto& e = *it;
    // The null default makes an absent field fail its type test. All four fields are tested before
    // one is written, so a size of "9" also keeps the published url.
    if (!e.value("url", nlohmann::json()).is_string() || !e.value("size", nlohmann::json()).is_number_unsigned() ||
        !e.value("sha256", nlohmann::json()).is_string() || !e.value("minBytes", nlohmann::json()).is_number_unsigned())
      continue;
    spec.url = e["url"].get<std::string>();
    spec.size = e["size"].get<std::uint64_t>();
    spec.sha256 = e["sha256"].get<std::string>();
    spec.min_bytes = e["minBytes"].get<std::uint64_t>();
  }
}

void apply_test_settings(VoiceSettings& settings) {
  settings.allow_loopback_http = true;
  if (const auto file = environment("ORMAVEL_TEST_VOICE_MODELS"); !file.empty()) apply_test_models(settings.models, file);
  // atoll gives 0 for unset or non-numeric text, so only a positive number replaces the default:
  // "1500" sets 1.5 s, "abc" changes nothing.
  if (const long long ms = std::atoll(environment("ORMAVEL_TEST_VOICE_RECORD_LIMIT_MS").c_str()); ms > 0)
    settings.record_limit = std::chrono::milliseconds(ms);
  if (const long long ms = std::atoll(environment("ORMAVEL_TEST_VOICE_STALL_MS").c_str()); ms > 0)
    settings.stall_window = std::chrono::milliseconds(ms);
}
#endif

}  // namespace

VoiceSettings voice_settings() {
  VoiceSettings settings;
  settings.models = published_models();
  try {
    settings.models_dir = host::app_data_dir() / "models";
  } catch (const std::exception&) {
    settings.models_dir = std::nullopt;
  }
  settings.model_checker = model::checker_program();
#ifdef ORMAVEL_TEST_HOOKS
  apply_test_settings(settings);
#endif
  return settings;
}

// The reference points into settings.models, so the settings must outlive it, and the table needs
// three entries.
const VoiceModelSpec& model_of(const VoiceSettings& settings, const std::optional<std::string>& key) {
  if (key == "fast") return settings.models[0];
  if (key == "accurate") return settings.models[2];
  return settings.models[1];
}

}  // namespace ormavel::voice
