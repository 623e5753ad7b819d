// The kit's models and recognisers on pocketsphinx: a model is the paths of its parts, each
// recogniser a decoder of its own whose voice detector closes utterances. The speech recogniser's
// worker calls these; the result texts are JSON like Vosk's.
#include <dirent.h>
#include <err.h>
#include <jsgf.h>
#include <pocketsphinx.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "kits/piper/piper.h"
#include "sphinx_library.h"
#include "vosk_api.h"
#include "vosk_grammar.h"

struct VoskModel {
  std::string acoustic;    // the folder with "mdef"
  std::string dictionary;  // "*.dict"
  std::string language;    // "*.lm.bin", empty when the model has none
  std::string phoneLanguage;  // "*-phone.lm.bin", the phone model that weighs confidences
  std::set<std::string> phones;
};

struct VoskRecognizer {
  VoskModel* model = nullptr;
  ps_decoder_t* decoder = nullptr;
  ps_decoder_t* phones = nullptr;  // decodes the same audio as free phones, for grammar confidences
  bool words = false;
  bool partialWords = false;
  bool grammar = false;
  bool unknown = false;  // the grammar lets other speech read "[unk]"
  bool inUtterance = false;
  bool heardSpeech = false;
  bool finalKept = false;
  std::string kept;    // the final result of the utterance the voice detector closed
  std::string answer;  // the last text handed out
  std::string oddByte;  // half a sample left over from the last feed
  bool leading = false;  // no sample but digital silence fed yet in this utterance
};

namespace {

const char* const grammarSearch = "zelm_grammar";
// Frames (10 ms each) of silence every utterance starts with, which its times leave out.
constexpr int leadFrames = 40;

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The phones the dictionary's pronunciations use: the garbage loop's units.
std::set<std::string> phonesOf(const std::string& dictionary) {
  std::set<std::string> phones;
  std::ifstream in(dictionary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string word, phone;
    fields >> word;
    while (fields >> phone) phones.insert(phone);
  }
  return phones;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

bool isFiller(const std::string& word) {
  return word.empty() || word[0] == '<' || word[0] == '(' || word[0] == '+' || word == "[NOISE]" || word == "[SPEECH]";
}

// The confidence is a logistic curve of the acoustic score per frame by which the free phones beat
// a word: a half at the midpoint, falling over the width (see README.md for how they were chosen).
constexpr double confidenceMidpoint = 25;
constexpr double confidenceWidth = 2;
// The share of the speech below which words score 0, and from which they lose nothing.
constexpr double coverageFloor = 0.5, coverageFull = 0.75;
// Below this confidence a word of a grammar with "[unk]" is taken for other speech.
constexpr double unknownBelow = 0.5;

struct Segment {
  std::string word;
  int start, end;
  int32 acoustic;
};

std::vector<Segment> segmentsOf(ps_decoder_t* decoder) {
  std::vector<Segment> out;
  for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
    Segment s{ps_seg_word(seg), 0, 0, 0};
    ps_seg_frames(seg, &s.start, &s.end);
    int32 lscr = 0, lback = 0;
    ps_seg_prob(seg, &s.acoustic, &lscr, &lback);
    out.push_back(s);
  }
  return out;
}

bool isSpeech(const Segment& s) { return s.word != "SIL" && !isFiller(s.word); }

// Frames of [from, to] that the segments' speech covers.
int coveredFrames(const std::vector<Segment>& segments, int from, int to) {
  int covered = 0;
  for (const auto& s : segments)
    if (isSpeech(s)) covered += std::max(0, std::min(s.end, to) - std::max(s.start, from) + 1);
  return covered;
}

// The confidence of a word: the acoustic score per frame by which the free phones beat it over its
// frames, on a logistic curve, times the share of the utterance's speech (as the free phones hear
// it) that the grammar's words account for, so that a word found in a part of longer speech scores
// low.
double confidenceOf(const Segment& word, const std::vector<Segment>& words, const std::vector<Segment>& phones) {
  double free = 0;
  for (const auto& p : phones) {
    int from = std::max(p.start, word.start), to = std::min(p.end, word.end);
    if (to >= from) free += static_cast<double>(p.acoustic) * (to - from + 1) / (p.end - p.start + 1);
  }
  int frames = word.end - word.start + 1;
  double gap = std::max(0.0, (free - word.acoustic) / frames);
  int speech = 0, covered = 0;
  for (const auto& p : phones)
    if (isSpeech(p)) {
      speech += p.end - p.start + 1;
      covered += coveredFrames(words, p.start, p.end);
    }
  double coverage = speech ? std::min(1.0, static_cast<double>(covered) / speech) : 1.0;
  double share = std::min(1.0, std::max(0.0, (coverage - coverageFloor) / (coverageFull - coverageFloor)));
  return share / (1.0 + std::exp((gap - confidenceMidpoint) / confidenceWidth));
}

// The final result of the utterance just ended. In a grammar a word's "conf" weighs it against free
// phones, and a word below `unknownBelow` reads "[unk]" when the grammar allows unknown speech.
std::string finalResult(VoskRecognizer* r) {
  nlohmann::json result = nlohmann::json::object();
  nlohmann::json words = nlohmann::json::array();
  std::vector<std::string> texts;
  std::vector<Segment> phones = r->grammar && r->phones ? segmentsOf(r->phones) : std::vector<Segment>();
  int32 score = 0;
  ps_get_hyp(r->decoder, &score);
  std::vector<Segment> segments = segmentsOf(r->decoder);
  for (const auto& seg : segments) {
    if (isFiller(seg.word)) continue;
    double conf = !phones.empty() ? confidenceOf(seg, segments, phones) : 1.0;
    std::string word = seg.word;
    if (r->unknown && conf < unknownBelow) word = vosk::unknownWord;
    texts.push_back(word);
    words.push_back({{"word", word}, {"conf", conf}, {"start", std::max(0, seg.start - leadFrames) / 100.0},
                     {"end", std::max(0, seg.end + 1 - leadFrames) / 100.0}});
  }
  if (r->words) result["result"] = words;
  result["text"] = joined(texts);
  return result.dump();
}

void endUtterance(VoskRecognizer* r) {
  if (!r->inUtterance) return;
  ps_end_utt(r->decoder);
  if (r->phones) ps_end_utt(r->phones);
  r->inUtterance = false;
  r->heardSpeech = false;
}

// Gives every word of the grammar a pronunciation; eSpeak reads those the dictionary lacks.
void pronounce(VoskRecognizer* r, const vosk::Grammar& grammar) {
  static piper::PiperConfig eSpeak = [] {
    piper::PiperConfig config;
    config.eSpeakDataPath = ZELM_ESPEAK_DATA;
    return config;
  }();
  for (const auto& phrase : grammar.phrases)
    for (const auto& word : phrase) {
      char* known = ps_lookup_word(r->decoder, word.c_str());
      if (known) {
        ckd_free(known);
        continue;
      }
      std::string phones;
      try {
        phones = vosk::phonesOfIpa(piper::textToIpa(eSpeak, "en-us", word), r->model->phones);
      } catch (const std::exception&) {
        phones.clear();
      }
      if (!phones.empty()) ps_add_word(r->decoder, word.c_str(), phones.c_str(), FALSE);
    }
}

// A decoder of the model's acoustic model and dictionary searching with `search` (a language model
// or a phone model).
ps_decoder_t* decoderOf(VoskModel* model, const char* search, const std::string& path) {
  // pocketsphinx logs at length to stderr; the kit's users learn of failures from its answers.
  static std::once_flag quiet;
  std::call_once(quiet, [] { err_set_logfp(nullptr); });
  // Both are missing when the libraries cannot be opened.
  const SphinxConfigInit configInit = sphinxConfigInit();
  arg_t const* options = ps_args();
  if (!configInit || !options) return nullptr;
  // Its noise removal eats the start of clean synthesised words, so it is off.
  cmd_ln_t* config = configInit(nullptr, options, TRUE, "-hmm", model->acoustic.c_str(), "-dict",
                                model->dictionary.c_str(), search, path.c_str(), "-samprate", "16000",
                                "-remove_noise", "no", "-allphone_ci", "yes", "-dither", "yes", "-seed", "1", nullptr);
  if (!config) return nullptr;
  ps_decoder_t* decoder = ps_init(config);
  cmd_ln_free_r(config);
  return decoder;
}

// Makes the JSGF text the decoder's grammar search. pocketsphinx's own ps_set_jsgf_string keeps
// the parsed grammar for good, so the steps are ours, freeing it.
bool useGrammar(ps_decoder_t* decoder, const std::string& jsgf) {
  jsgf_t* parsed = jsgf_parse_string(jsgf.c_str(), nullptr);
  if (!parsed) return false;
  bool used = false;
  if (jsgf_rule_t* rule = jsgf_get_public_rule(parsed)) {
    float lw = static_cast<float>(cmd_ln_float_r(ps_get_config(decoder), "-lw"));
    if (fsg_model_t* fsg = jsgf_build_fsg(parsed, rule, ps_get_logmath(decoder), lw)) {
      used = ps_set_fsg(decoder, grammarSearch, fsg) == 0;
      fsg_model_free(fsg);
    }
  }
  jsgf_grammar_free(parsed);
  return used;
}

}  // namespace

extern "C" {

VoskModel* vosk_model_new(const char* model_path) {
  if (!model_path) return nullptr;
  std::string folder = *model_path ? model_path : ".";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  auto model = new VoskModel;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    if (model->acoustic.empty() && isDirectory(path) && isFile(path + "/mdef"))
      model->acoustic = path;
    else if (model->dictionary.empty() && endsWith(name, ".dict") && isFile(path))
      model->dictionary = path;
    else if (model->phoneLanguage.empty() && endsWith(name, "-phone.lm.bin") && isFile(path))
      model->phoneLanguage = path;
    else if (model->language.empty() && endsWith(name, ".lm.bin") && isFile(path))
      model->language = path;
  }
  closedir(dir);
  if (model->acoustic.empty() || model->dictionary.empty()) {
    delete model;
    return nullptr;
  }
  model->phones = phonesOf(model->dictionary);
  model->phones.erase("SIL");
  return model;
}

void vosk_model_free(VoskModel* model) { delete model; }

VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate) {
  if (!model || model->language.empty() || sample_rate != 16000.0f) return nullptr;
  ps_decoder_t* decoder = decoderOf(model, "-lm", model->language);
  if (!decoder) return nullptr;
  auto r = new VoskRecognizer;
  r->model = model;
  r->decoder = decoder;
  // Made now, so that switching to a grammar later takes no time.
  if (!model->phoneLanguage.empty()) r->phones = decoderOf(model, "-allphone", model->phoneLanguage);
  return r;
}

void vosk_recognizer_free(VoskRecognizer* recognizer) {
  if (!recognizer) return;
  endUtterance(recognizer);
  ps_free(recognizer->decoder);
  if (recognizer->phones) {
    // pocketsphinx 5prealpha's phone search frees the segment list of its last backtrace only at
    // the next one, never with the decoder: an empty utterance leaves an empty list to lose.
    ps_start_utt(recognizer->phones);
    ps_end_utt(recognizer->phones);
    ps_free(recognizer->phones);
  }
  delete recognizer;
}

void vosk_recognizer_reset(VoskRecognizer* recognizer) {
  if (!recognizer) return;
  endUtterance(recognizer);
  recognizer->finalKept = false;
  recognizer->kept.clear();
  recognizer->oddByte.clear();
}

void vosk_recognizer_set_grm(VoskRecognizer* recognizer, const char* grammar) {
  if (!recognizer || !grammar) return;
  vosk::Grammar parsed;
  if (!vosk::parseGrammar(grammar, parsed)) return;
  vosk_recognizer_reset(recognizer);
  if (parsed.phrases.empty()) {
    ps_set_search(recognizer->decoder, "_default");
    recognizer->grammar = false;
    recognizer->unknown = false;
    return;
  }
  pronounce(recognizer, parsed);
  std::string jsgf = vosk::jsgfOf(parsed);
  if (!useGrammar(recognizer->decoder, jsgf) || ps_set_search(recognizer->decoder, grammarSearch) != 0) return;
  recognizer->grammar = true;
  recognizer->unknown = parsed.unknown;
}

void vosk_recognizer_set_words(VoskRecognizer* recognizer, int words) {
  if (recognizer) recognizer->words = words != 0;
}

void vosk_recognizer_set_partial_words(VoskRecognizer* recognizer, int partial_words) {
  if (recognizer) recognizer->partialWords = partial_words != 0;
}

int vosk_recognizer_accept_waveform(VoskRecognizer* r, const char* data, int length) {
  if (!r || (!data && length) || length < 0) return -1;
  if (!r->inUtterance) {
    if (ps_start_utt(r->decoder) < 0) return -1;
    if (r->phones) ps_start_utt(r->phones);
    // The voice detector and the feature normalisation settle on some silence before speech; a
    // caller that starts feeding just before a word (as a voice-triggered one does) gets it here.
    static const std::vector<int16> lead(leadFrames * 160, 0);
    ps_process_raw(r->decoder, lead.data(), lead.size(), FALSE, FALSE);
    if (r->grammar && r->phones) ps_process_raw(r->phones, lead.data(), lead.size(), FALSE, FALSE);
    r->leading = true;
    r->inUtterance = true;
    r->heardSpeech = false;
  }
  std::string bytes = r->oddByte + std::string(data, length);
  r->oddByte = bytes.size() % 2 ? bytes.substr(bytes.size() - 1) : "";
  std::vector<int16> samples;
  samples.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16 sample = static_cast<int16>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    // Digital silence before the first sound stands in for the kit's own lead: the frames then
    // start where the sound does, wherever the caller began feeding, so the same sound always
    // gives the same result.
    if (r->leading && sample == 0) continue;
    r->leading = false;
    samples.push_back(sample);
  }
  if (!samples.empty()) {
    ps_process_raw(r->decoder, samples.data(), samples.size(), FALSE, FALSE);
    if (r->grammar && r->phones) ps_process_raw(r->phones, samples.data(), samples.size(), FALSE, FALSE);
  }
  if (ps_get_in_speech(r->decoder)) {
    r->heardSpeech = true;
    return 0;
  }
  if (!r->heardSpeech) return 0;
  endUtterance(r);
  r->kept = finalResult(r);
  r->finalKept = true;
  return 1;
}

const char* vosk_recognizer_partial_result(VoskRecognizer* r) {
  if (!r) return nullptr;
  int32 score = 0;
  const char* hypothesis = r->inUtterance ? ps_get_hyp(r->decoder, &score) : nullptr;
  r->answer = nlohmann::json{{"partial", hypothesis ? hypothesis : ""}}.dump();
  return r->answer.c_str();
}

const char* vosk_recognizer_final_result(VoskRecognizer* r) {
  if (!r) return nullptr;
  if (r->finalKept) {
    r->answer = r->kept;
    r->finalKept = false;
  } else if (r->inUtterance) {
    endUtterance(r);
    r->answer = finalResult(r);
  } else {
    nlohmann::json empty{{"text", ""}};
    if (r->words) empty["result"] = nlohmann::json::array();
    r->answer = empty.dump();
  }
  r->oddByte.clear();
  return r->answer.c_str();
}

}  // extern "C"
