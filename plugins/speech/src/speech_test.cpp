// The synthesiser with an event sink in place of the VM thread: the order of its events, sentences
// and the flush of added text, inline tags, rate, pause and stop, and the loading of voices.
#include "speech.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "speech_test_support.h"

namespace {

// The events as letters: P phoneme, V Preston visemes, T:text, S start, B buffer, X:text, E end,
// C:name, R (viseme of a pause).
std::string trace(const std::vector<RecordedEvent>& events) {
  // Texts and names are closed with '|', so a regular expression can tell where a payload stops
  // and the next letter starts. A lone "Hi." may read PPVT:Hi.|SBX:Hi.|E.
  std::string out;
  for (const auto& e : events) {
    switch (e.event) {
      case SpeechEvent::PHONEME: out += "P"; break;
      case SpeechEvent::VISEME_PRESTON: out += "V"; break;
      case SpeechEvent::TEXT: out += "T:" + e.data->text + "|"; break;
      case SpeechEvent::START: out += "S"; break;
      case SpeechEvent::BUFFER: out += "B"; break;
      case SpeechEvent::TEXTEXT: out += "X:" + e.data->text + "|"; break;
      case SpeechEvent::END: out += "E"; break;
      case SpeechEvent::CUSTOM: out += "C:" + e.custom->name + "|"; break;
      case SpeechEvent::VISEME: out += "R"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

// Looks at the last event alone, so it turns false again when something follows an END. The sink
// keeps old events: a test that speaks twice has to clear it in between, or the first END answers
// the second wait.
bool ended(const std::vector<RecordedEvent>& events) {
  return !events.empty() && events.back().event == SpeechEvent::END;
}

// Text that is set, not added, is complete: " World" has no sentence end, yet it is spoken without
// a flush period. It also keeps its leading blank, which the added text of the next test loses.
TEST_F(SpeechTest, ASetTextSpeaksItsSentenceThenFlushesTheRestAndEndsAtOnce) {
  auto speech = speechWith("{}");
  speech->SetSpeechText("Hello. World");
  speech->Play();
  ASSERT_TRUE(sink.waitFor(ended)) << trace(sink.events());
  const std::string t = trace(sink.events());
  // START is allowed once, between the first TEXT and the first BUFFER. The group ((P+V)?B)*
  // leaves the number of further buffers open, with or without phonemes before each, since the
  // length of the audio decides it.
  EXPECT_TRUE(std::regex_match(t, std::regex("P+VT:Hello\\.\\|SB((P+V)?B)*X:Hello\\.\\|"
                                             "(P+V)?T: World\\|B((P+V)?B)*X: World\\|E")))
      << t;
  // The first chunk of each sentence carries phonemes.
  EXPECT_TRUE(std::regex_search(t, std::regex("X:Hello\\.\\|P+VT: World"))) << t;
  // Leaves time for a second END to arrive; the wait above returns at the first one and would not
  // notice it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink.count(SpeechEvent::END), 1u);
  EXPECT_EQ(sink.count(SpeechEvent::START), 1u);
}

// The same words as in the test before, but added: the worker cannot know whether "World" goes on,
// so it holds it back until the flush period is over.
TEST_F(SpeechTest, AddedTextWaitsForTheFlushPeriodBeforeItsUnfinishedSentence) {
  auto speech = speechWith("{}");
  speech->AddSpeechText("Hello. World");
  speech->Play();
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::TEXTEXT, 1));
  // 'World' has no end yet: nothing is said of it within the first second after 'Hello.'.
  EXPECT_FALSE(sink.waitForCount(SpeechEvent::TEXT, 2, 1000)) << trace(sink.events());
  // The wait above has used up its second by now; these 10 seconds are the upper limit for the
  // flush and the speaking of the rest.
  ASSERT_TRUE(sink.waitFor(ended, 10000)) << trace(sink.events());
  const std::string t = trace(sink.events());
  EXPECT_TRUE(std::regex_match(t, std::regex("P+VT:Hello\\.\\|SB((P+V)?B)*X:Hello\\.\\|(P+V)?T:World\\|B((P+V)?B)*X:World\\|E"))) << t;
}

TEST_F(SpeechTest, MoreAddedTextCompletesTheWaitingSentence) {
  auto speech = speechWith("{}");
  speech->AddSpeechText("Good");
  speech->Play();
  // Long enough for the worker to meet the unfinished "Good", yet well below the second for which
  // the test before shows such a rest to be held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The period completes "Good morning."; the blank after it stays behind as a rest of its own and
  // has to be flushed too.
  speech->AddSpeechText(" morning. ");
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::TEXTEXT, 1));
  EXPECT_EQ(texts(SpeechEvent::TEXTEXT), std::vector<std::string>{"Good morning."});
  ASSERT_TRUE(sink.waitFor(ended, 10000));
  // The trailing space is flushed to nothing: one sentence, one end.
  EXPECT_EQ(texts(SpeechEvent::TEXTEXT).size(), 1u);
}

TEST_F(SpeechTest, ATagAloneIsACustomEventAtTheTimeSpokenSoFar) {
  auto speech = speechWith("{}");
  speech->SetSpeechText("Hi.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor(ended));
  // The length of "Hi." comes from its TEXTEXT, which precedes the END waited for, so at(0) finds
  // an entry.
  const int32_t spoken = durations().at(0);
  sink.clear();
  speech->SetSpeechText("[cue1]");
  // Waits for the custom event and not for an END, because a text with nothing to say posts no
  // END: the count of one below would fail if it did.
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::CUSTOM, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto events = sink.events();
  ASSERT_EQ(events.size(), 1u) << trace(events);
  EXPECT_EQ(events[0].custom->name, "cue1");
  EXPECT_EQ(events[0].custom->value, "");
  // The clock runs on from the sentence before and does not restart at zero for the new text; 1 ms
  // is left for rounding.
  EXPECT_NEAR(events[0].custom->timeMs, spoken, 1);
}

// Contrast with the test before: the same tag, when added and not set, raises no event. The
// condition accepts any event, so a stray START or END within the 3 seconds fails the test as
// well.
TEST_F(SpeechTest, AnAddedTagWithoutSentenceEndIsFlushedAway) {
  auto speech = speechWith("{}");
  speech->AddSpeechText("[cue1]");
  speech->Play();
  EXPECT_FALSE(sink.waitFor([](auto& all) { return !all.empty(); }, 3000)) << trace(sink.events());
}

TEST_F(SpeechTest, ACustomTagIsTimedAtItsPhoneme) {
  auto speech = speechWith("{}");
  speech->SetSpeechText("Hello [mark] world.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor(ended));
  auto events = sink.events();
  std::vector<int32_t> phonemeMs;
  const cbCustomEventData* mark = nullptr;
  int32_t length = -1;
  for (const auto& e : events) {
    // The second member of each viseme entry is its duration in milliseconds; collected over all
    // chunks they give the timeline that the tag's time is checked against.
    if (e.event == SpeechEvent::VISEME_PRESTON)
      for (const auto& v : e.data->visemes) phonemeMs.push_back(v.second);
    // The pointer stays valid because the local copy of the events shares ownership of the record;
    // it must not outlive that copy.
    if (e.event == SpeechEvent::CUSTOM) mark = e.custom.get();
    if (e.event == SpeechEvent::TEXTEXT) length = e.data->durationMs;
  }
  ASSERT_NE(mark, nullptr) << trace(events);
  EXPECT_EQ(mark->name, "mark");
  // The custom event is expected directly before the TEXTEXT that closes its sentence. Two blanks
  // remain in "Hello  world." because cutting out the tag leaves the one before it and the one
  // after it.
  EXPECT_TRUE(std::regex_search(trace(events), std::regex("C:mark\\|X:Hello  world\\.\\|E$")));
  EXPECT_GT(mark->timeMs, 0);
  EXPECT_LT(mark->timeMs, length);
  // 6 of the 13 bytes of 'Hello  world.' come before the tag.
  const size_t k = 6 * phonemeMs.size() / 13;
  int32_t sum = 0;
  for (size_t i = 0; i < k; ++i) sum += phonemeMs[i];
  // The durations are whole milliseconds, so each of the k added may be off by a fraction and the
  // tolerance grows with k. With 20 phonemes k is 6 * 20 / 13 = 9, and 10 ms are allowed.
  EXPECT_NEAR(mark->timeMs, sum, static_cast<int32_t>(k) + 1);
}

TEST_F(SpeechTest, ARateTagSpeedsItsSentenceAndTheNextCycleStartsAfresh) {
  auto speech = speechWith("{}");
  // Playing starts without text here and goes on between the three texts, so each of them is a
  // cycle of the same play.
  speech->Play();
  const char* texts[] = {"Fast sentence.", "[rate=5]Fast sentence.", "Fast sentence."};
  std::vector<int32_t> lengths;
  for (const char* text : texts) {
    sink.clear();
    speech->SetSpeechText(text);
    ASSERT_TRUE(sink.waitFor(ended)) << text;
    // The silence does not shrink with the rate and would spoil the ratio: 1200 and 700 ms give
    // 1000 and 500, a ratio of 0.5, where the raw lengths would give 0.58.
    lengths.push_back(durations().at(0) - 200);  // without the sentence silence
  }
  EXPECT_NEAR(static_cast<double>(lengths[1]) / lengths[0], 0.5, 0.15);
  // The third text has no tag; a rate left over from the second would halve its length.
  EXPECT_NEAR(lengths[2], lengths[0], 2);
}

// The text set while a just-started worker finds none is spoken, not taken into the empty cycle
// and dropped by its own reset.
TEST_F(SpeechTest, TextSetAsThePlayStartsIsSpoken) {
  auto speech = speechWith("{}");
  // Whether the text meets the worker at the critical moment is a matter of timing, so the start
  // is repeated ten times.
  for (int round = 0; round < 10; ++round) {
    sink.clear();
    speech->Play();
    speech->SetSpeechText("Hi.");
    ASSERT_TRUE(sink.waitFor(ended, 20000)) << "round " << round << ": " << trace(sink.events());
    // The play goes on after an END, so without this Stop the next round's Play would not be a
    // fresh start.
    speech->Stop();
  }
}

// The number is read when its sentence is prepared, so the error costs that sentence alone: the
// rest of the text is spoken and the END still arrives.
TEST_F(SpeechTest, ABadNumberLogsAndDropsItsSentence) {
  auto speech = speechWith("{}");
  speech->SetSpeechText("[rate=fast]Dropped. Spoken.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor(ended));
  // The logged word is the text of the exception that std::stof throws in libstdc++.
  EXPECT_TRUE(log->contains("stof\n")) << log->text();
  EXPECT_EQ(texts(SpeechEvent::TEXTEXT), std::vector<std::string>{" Spoken."});
}

// applyTag answers whether the name is a voice setting, not whether the value had an effect:
// "voice=Carol" is true though no such speaker exists, and only the unknown "mark" is false.
TEST_F(SpeechTest, TagsChangeTheVoiceSettings) {
  piper::Voice named;
  named.modelConfig.speakerIdMap = std::map<std::string, piper::SpeakerId>{{"Alice", 0}};
  piper::Voice pair;
  pair.modelConfig.speakerIdMap = std::map<std::string, piper::SpeakerId>{{"Alice", 0}, {"Bob", 1}};
  // The rows show the limits: noise width within -1.5 to 1.5, silence within 0 to 60 seconds, and
  // a rate r giving the length scale 1 - r / 10 with r held within -10 to 10. So 5 gives 0.5, 20
  // counts as 10 and gives 0, and -10 gives 2. A speaker is chosen only where the voice has more
  // than one.
  const struct {
    const char* name;
    const char* value;
    piper::Voice voice;
    bool voiceTag;
    std::function<bool(const piper::SynthesisConfig&)> holds;
  } rows[] = {
      {"noiseW", "9", {}, true, [](auto& s) { return s.noiseW == 1.5f; }},
      {"noiseW", "-9", {}, true, [](auto& s) { return s.noiseW == -1.5f; }},
      {"noise_w", "0.25", {}, true, [](auto& s) { return s.noiseW == 0.25f; }},
      {"noiseScale", "0.3", {}, true, [](auto& s) { return s.noiseScale == 0.3f; }},
      {"rate", "5", {}, true, [](auto& s) { return s.lengthScale == 0.5f; }},
      {"lengthScale", "20", {}, true, [](auto& s) { return s.lengthScale == 0.0f; }},
      {"length_scale", "-10", {}, true, [](auto& s) { return s.lengthScale == 2.0f; }},
      {"silence", "0.5", {}, true, [](auto& s) { return s.sentenceSilenceSeconds == 0.5f; }},
      {"silence", "-1", {}, true, [](auto& s) { return s.sentenceSilenceSeconds == 0.0f; }},
      {"silence_duration", "1e9", {}, true, [](auto& s) { return s.sentenceSilenceSeconds == 60.0f; }},
      {"voiceId", "1", named, true, [](auto& s) { return !s.speakerId; }},
      {"voiceId", "-1", pair, true, [](auto& s) { return !s.speakerId; }},
      {"voiceId", "1", pair, true, [](auto& s) { return s.speakerId == 1; }},
      {"voiceId", "1", {}, true, [](auto& s) { return !s.speakerId; }},
      {"voice", "Bob", pair, true, [](auto& s) { return s.speakerId == 1; }},
      {"voice", "Carol", pair, true, [](auto& s) { return !s.speakerId; }},
      {"mark", "x", {}, false, [](auto& s) { return s.lengthScale == 1.0f && s.noiseW == 0.8f; }},
  };
  for (const auto& row : rows) {
    // applyTag changes the voice it is given, so each row works on a copy of its own.
    piper::Voice voice = row.voice;
    EXPECT_EQ(Speech::applyTag({row.name, row.value, 0}, voice), row.voiceTag) << row.name << "=" << row.value;
    EXPECT_TRUE(row.holds(voice.synthesisConfig)) << row.name << "=" << row.value;
  }
  piper::Voice voice;
  EXPECT_THROW(Speech::applyTag({"rate", "fast", 0}, voice), std::invalid_argument);
  // The digits are valid but exceed 2147483647, the largest 32-bit int, hence a different
  // exception from the one for "fast".
  EXPECT_THROW(Speech::applyTag({"voiceId", "99999999999", 0}, voice), std::out_of_range);
}

TEST_F(SpeechTest, RatesReadBackInSinglePrecision) {
  Speech speech(sink, program.path());
  // The readings fit a length scale of 1 - rate / 10 kept as a float and cut towards zero on the
  // way back. Rate 2 is stored as 0.8f, slightly above 0.8, so 1.9999999 comes back and is cut to
  // 1; rate 5 is stored as exactly 0.5 and returns as 5. Rounding instead of cutting would change
  // several rows.
  const struct {
    int rate;
    int readBack;
  } rows[] = {{2, 1},     {4, 3},       {-3, -2},   {-4, -3}, {-8, -7}, {-11, -10}, {-16, -15},
              {10, 10},   {11, 10},     {1000, 10}, {0, 0},   {5, 5},   {-10, -10}};
  for (auto row : rows) {
    speech.SetRateSpeech(row.rate);
    EXPECT_EQ(speech.GetRateSpeech(), row.readBack) << row.rate;
  }
  // No voice was loaded, so this is the default sample rate.
  EXPECT_EQ(speech.GetSpeechVoiceSampleRate(), 22050);
}

TEST_F(SpeechTest, PausingPostsRestOnceAndPlayResumes) {
  auto speech = speechWith("{}");
  speech->Pause(true);  // stopped: nothing
  EXPECT_TRUE(sink.events().empty());
  speech->SetSpeechText("One. Two. Three.");
  // Has to be set before Play. The worker then stands inside its first BUFFER, so the pause is
  // sure to fall within "One." and not after it.
  sink.holdAt(SpeechEvent::BUFFER);
  // Released on every way out, before the speech object joins its worker.
  struct Release {
    RecordingSink& sink;
    // Locals are destroyed in reverse order, so this has to stay declared after the speech object.
    // Otherwise a failed ASSERT would join a worker that still waits in the sink.
    ~Release() { sink.release(); }
  } releaseOnExit{sink};
  speech->Play();
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::BUFFER, 1));
  speech->Pause(true);
  // Pausing twice must not post the rest a second time; the counts of one below check it.
  speech->Pause(true);
  sink.release();
  EXPECT_TRUE(speech->IsPaused());
  // The sentence under way finishes; the next waits.
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::TEXTEXT, 1));
  EXPECT_FALSE(sink.waitForCount(SpeechEvent::TEXT, 2, 500)) << trace(sink.events());
  EXPECT_EQ(sink.count(SpeechEvent::VISEME), 1u);
  size_t rests = 0;
  // Spoken phonemes are PHONEME events too, so the rest is told apart by its parameter of 0.
  for (const auto& e : sink.events()) rests += e.event == SpeechEvent::PHONEME && e.parameter == 0;
  EXPECT_EQ(rests, 1u);
  speech->Play();
  EXPECT_FALSE(speech->IsPaused());
  ASSERT_TRUE(sink.waitFor(ended)) << trace(sink.events());
  EXPECT_EQ(texts(SpeechEvent::TEXTEXT), (std::vector<std::string>{"One.", " Two.", " Three."}));
}

TEST_F(SpeechTest, StopEndsALongSentenceWithinABuffer) {
  auto speech = speechWith("{}");
  std::string longText = "This";
  // The only delimiter is the final period, which makes this one long sentence that nothing but
  // Stop can cut short.
  for (int i = 0; i < 60; ++i) longText += " and this";
  speech->SetSpeechText(longText + ".");
  speech->Play();
  ASSERT_TRUE(sink.waitForCount(SpeechEvent::BUFFER, 1));
  // Buffers may go on arriving until Stop is called; from then on, one more at most.
  const size_t buffersBefore = sink.count(SpeechEvent::BUFFER);
  speech->Stop();
  EXPECT_FALSE(speech->IsPlaying());
  // Taken right after Stop returns: an equal count 200 ms later shows that the worker posts
  // nothing more.
  const size_t seen = sink.events().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto events = sink.events();
  EXPECT_EQ(events.size(), seen);
  EXPECT_LE(sink.count(SpeechEvent::BUFFER), buffersBefore + 1);
  EXPECT_EQ(sink.count(SpeechEvent::TEXTEXT), 0u);
  // The limit below, 22050 * 2 * 20 = 882000 bytes, is 20 seconds of sound at two bytes a sample.
  size_t bytes = 0;
  for (const auto& e : events) {
    if (e.event == SpeechEvent::BUFFER) bytes += e.data->pcm.size();
  }
  // Sixty-one repetitions last far longer than what was posted.
  EXPECT_LT(bytes, 22050u * 2 * 20);
  // Playing again starts afresh, with a start of its own.
  sink.clear();
  speech->SetSpeechText("Again.");
  speech->Play();
  ASSERT_TRUE(sink.waitFor(ended));
  EXPECT_EQ(sink.count(SpeechEvent::START), 1u);
}

TEST_F(SpeechTest, PhonemesMapToPrestonVisemes) {
  const struct {
    char32_t phoneme;
    const char* viseme;
  } rows[] = {{0x252, "AI"}, {0x264, "E"}, {U'a', "AI"}, {U'ʊ', "U"}, {U'ŋ', "etc"}, {U'ʍ', "WQ"}, {U'ʧ', "MBP"},
              {U'ɫ', "L"},   {U'ɸ', "FV"}, {U'ɵ', "O"},  {U' ', "rest"}, {U'$', "rest"}, {U'ˈ', "rest"}, {0x1F600, "rest"}};
  // A character without an entry, such as U+1F600, counts as "rest", just like the blank and the
  // stress mark. The failure message prints the code point as a number.
  for (auto row : rows) EXPECT_EQ(Speech::visemeOf(row.phoneme), row.viseme) << static_cast<uint32_t>(row.phoneme);
  // The sum is 73; a phoneme added to the map or taken from it has to be counted here as well.
  EXPECT_EQ(Speech::phonemeToVisemeMap().size(), 11u + 6 + 8 + 3 + 6 + 22 + 2 + 7 + 3 + 5);
}

TEST_F(SpeechTest, VoicesLoadOnlyWithTheirDataAndFiles) {
  // No eSpeak data beside the program.
  TempFolder bare;
  Speech lost(sink, bare.path());
  lost.SetSpeechVoice(writeVoice("a.onnx", R"({"audio":{"sample_rate":16000}})"));
  EXPECT_TRUE(log->contains("Speech piper initialization error, check data path plugins/piper/espeak-ng-data\n"));
  EXPECT_EQ(lost.GetSpeechVoiceSampleRate(), 22050);
  lost.SetSpeechText("Nothing.");
  // Without a loaded voice Play does not start, so the text set before it is never spoken.
  lost.Play();
  EXPECT_FALSE(lost.IsPlaying());

  // A missing model or configuration unloads without a word.
  log.reset();
  // The old capture is destroyed before the new one is made; a plain assignment would create the
  // second while the first still exists.
  log = std::make_unique<LogCapture>();
  Speech speech(sink, program.path());
  voices.write("nojson.onnx", "model");
  voices.write("nomodel.onnx.json", R"({"audio":{"sample_rate":16000}})");
  for (const char* name : {"nojson.onnx", "nomodel.onnx"}) {
    speech.SetSpeechVoice(voices.at(name));
    // 22050 and not the 16000 of the configuration shows that nothing was loaded, while the path
    // is remembered all the same.
    EXPECT_EQ(speech.GetSpeechVoiceSampleRate(), 22050) << name;
    EXPECT_EQ(speech.GetSpeechVoice(), voices.at(name));
  }
  EXPECT_FALSE(log->contains("Speech piper")) << log->text();

  // An Arabic voice lacks its diacritisation model and stays loaded; "ar-x" asks for none.
  speech.SetSpeechVoice(writeVoice("ar.onnx", R"({"audio":{"sample_rate":16000},"espeak":{"voice":"ar"}})"));
  EXPECT_TRUE(log->contains("Speech piper initialization error, check data path plugins/piper/libtashkeel_model.ort\n"));
  // The configured rate proves that the voice stayed loaded in spite of the logged error.
  EXPECT_EQ(speech.GetSpeechVoiceSampleRate(), 16000);
  log.reset();
  log = std::make_unique<LogCapture>();
  speech.SetSpeechVoice(writeVoice("arx.onnx", R"({"audio":{"sample_rate":24000},"espeak":{"voice":"ar-x"}})"));
  EXPECT_EQ(speech.GetSpeechVoiceSampleRate(), 24000);
  EXPECT_FALSE(log->contains("libtashkeel")) << log->text();
}

TEST_F(SpeechTest, TheCurrentVoiceIsKeptAndSpeakersSwitch) {
  const std::string json = R"({"audio":{"sample_rate":16000},"num_speakers":3,"speaker_id_map":{"zoe":2,"adam":0,"mia":1}})";
  auto speech = speechWith(json);
  const std::string path = speech->GetSpeechVoice();
  // The argument makes no difference here: 7 and, further down, 0 both give the three names.
  EXPECT_EQ(speech->GetVoices(7), (std::vector<std::string>{"adam", "mia", "zoe"}));
  // The same path or an empty one does not reload: the changed file is not read.
  voices.write("voice.onnx.json", R"({"audio":{"sample_rate":8000}})");
  speech->SetSpeechVoice(path);
  speech->SetSpeechVoice("");
  EXPECT_EQ(speech->GetSpeechVoice(), path);
  // Reading the file again would have given 8000.
  EXPECT_EQ(speech->GetSpeechVoiceSampleRate(), 16000);

  // Two speakers say the same words differently.
  std::vector<std::string> pcm;
  speech->Play();
  for (const char* name : {"adam", "zoe"}) {
    // The speaker is chosen before the text is set, because a playing worker may take up the text
    // at once.
    speech->SetSpeechVoiceName(name);
    sink.clear();
    speech->SetSpeechText("Which voice is this?");
    ASSERT_TRUE(sink.waitFor(ended));
    std::string all;
    for (const auto& e : sink.events())
      if (e.event == SpeechEvent::BUFFER) all += e.data->pcm;
    pcm.push_back(all);
  }
  EXPECT_NE(pcm[0], pcm[1]);
  // An unknown name is ignored and leaves the list of speakers as it was.
  speech->SetSpeechVoiceName("nobody");
  EXPECT_EQ(speech->GetVoices(0).size(), 3u);

  // Another path reloads.
  speech->SetSpeechVoice(writeVoice("other.onnx", "{}"));
  EXPECT_EQ(speech->GetSpeechVoiceSampleRate(), 22050);
  EXPECT_TRUE(speech->GetVoices(0).empty());
  // Loading the other voice has ended the play; the test itself never called Stop.
  EXPECT_FALSE(speech->IsPlaying());
}

}  // namespace
