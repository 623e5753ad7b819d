// The synthesiser's audio checked by real tools: a WAV of its buffers read by sox and recognised by
// pocketsphinx, and Latin-1 text spoken and handed back as Latin-1.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "speech.h"
#include "speech_test_support.h"

namespace {

// Speaks short texts through a real Speech, waits until END is the last event recorded, then
// checks what the sink kept. The first test joins the pcm of the BUFFER events, lets writeWav put
// a header before it and compares what run brings back from the command-line tools. The second
// compares texts, tag and first phoneme with the script's own bytes. A sink that is used for a
// second text must be cleared first, or the old END would satisfy the next wait.
void writeWav(const std::string& path, const std::string& pcm, int rate) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own eight bytes: 36 more bytes of header plus the samples, so
  // 1000 bytes of pcm give 1036 here and 1000 in the data chunk.
  u32(36 + static_cast<uint32_t>(pcm.size()));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  // Bytes per second of one channel of 16-bit samples: 16000 Hz gives 32000.
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(static_cast<uint32_t>(pcm.size()));
  out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
}

// Returns the command's standard output, newlines included, and the empty string when no pipe
// opens. The exit status is not looked at, so a failing command shows only through its text.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

TEST_F(SpeechTest, HelloAt16000HzIsHeardAsHelloAndLastsItsTextDuration) {
  auto speech = speechWith(R"({"audio":{"sample_rate":16000}})");
  speech->SetSpeechText("Hello.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor([](auto& all) { return !all.empty() && all.back().event == SpeechEvent::END; }));
  std::string pcm;
  for (const auto& e : sink.events())
    if (e.event == SpeechEvent::BUFFER) pcm += e.data->pcm;
  ASSERT_EQ(durations().size(), 1u);
  const std::string wav = voices.at("hello.wav");
  writeWav(wav, pcm, 16000);

  EXPECT_EQ(run("soxi -r " + wav), "16000\n");
  EXPECT_EQ(run("soxi -c " + wav), "1\n");
  EXPECT_EQ(run("soxi -b " + wav), "16\n");
  const double seconds = std::stod(run("soxi -D " + wav));
  EXPECT_NEAR(seconds * 1000, durations()[0], 50);

  // The grammar leaves the recogniser five words to choose from.
  voices.write("words.gram", "#JSGF V1.0;\ngrammar words;\npublic <word> = hello | goodbye | yes | no | stop;\n");
  const std::string model = "/usr/share/pocketsphinx/model/en-us";
  std::string heard = run("pocketsphinx_continuous -infile " + wav + " -jsgf " + voices.at("words.gram") + " -dict " +
                          model + "/cmudict-en-us.dict -hmm " + model + "/en-us 2>/dev/null");
  EXPECT_EQ(heard, "hello\n");
}

TEST_F(SpeechTest, Latin1TextIsSpokenAndHandedBackAsLatin1) {
  auto speech = speechWith("{}");
  speech->SetSpeechText("\xE9t\xE9 [c\xE9=\xE0] ici.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor([](auto& all) { return !all.empty() && all.back().event == SpeechEvent::END; }));
  // Taking the tag out leaves the blanks on both its sides, hence the two spaces.
  EXPECT_EQ(texts(SpeechEvent::TEXT), std::vector<std::string>{"\xE9t\xE9  ici."});
  EXPECT_EQ(texts(SpeechEvent::TEXTEXT), std::vector<std::string>{"\xE9t\xE9  ici."});
  ASSERT_EQ(sink.count(SpeechEvent::CUSTOM), 1u);
  for (const auto& e : sink.events())
    if (e.event == SpeechEvent::CUSTOM) {
      EXPECT_EQ(e.custom->name, "c\xE9");
      EXPECT_EQ(e.custom->value, "\xE0");
    }
  // The accented vowels are spoken: a front vowel begins the phonemes.
  std::u32string phonemes;
  for (const auto& e : sink.events())
    if (e.event == SpeechEvent::PHONEME) phonemes.push_back(static_cast<char32_t>(e.parameter));
  ASSERT_FALSE(phonemes.empty());
  EXPECT_NE(std::u32string(U"eɛiɪ").find(phonemes[0]), std::u32string::npos) << static_cast<uint32_t>(phonemes[0]);

  // A UTF-8 text stays UTF-8.
  sink.clear();
  // Play is not called again: the object still plays after END, so a new text starts the next
  // cycle.
  speech->SetSpeechText("\xC3\xA9t\xC3\xA9.");
  ASSERT_TRUE(sink.waitFor([](auto& all) { return !all.empty() && all.back().event == SpeechEvent::END; }));
  EXPECT_EQ(texts(SpeechEvent::TEXT), std::vector<std::string>{"\xC3\xA9t\xC3\xA9."});
}

}  // namespace
