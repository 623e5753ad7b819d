// The classifier's data file: what Save writes, and what Load takes from good, damaged and odd
// files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ml_test_listener.h"

namespace {

// Gives each test a temporary directory of its own, removed with its contents afterwards, so no
// test sees another's files.
class MlDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ml_data_file_XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and dir_ is
    // copied only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before its path is handed to Load.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

  std::string dir_;
};

// Gives 0 for a category without an entry, where at() would throw.
size_t sampleCount(const NeuralNetwork& network, uint32_t category) {
  auto found = network.Samples().find(category);
  return found == network.Samples().end() ? 0 : found->second.size();
}

// The bench's clock starts at 1000 and train moves it on by 40 before adding, so both points of
// the one call carry the time 1040. The values cover rounding to six digits and both signs of
// exponent.
TEST_F(MlDataFile, SaveWritesTheSamplesPrettyPrinted) {
  MlBench bench(2);
  bench.train({{0.123456789, 1, -2.5}, {1e-7, 123456789, 0}}, "a");
  bench.network->Save(path("a.xml"));
  EXPECT_EQ(read(path("a.xml")),
            "<MLDATA>\n"
            "    <CATEGORY name=\"a\">\n"
            "        <SAMPLE>\n"
            "            <FEATURE x=\"0.123457\" y=\"1\" z=\"-2.5\" time=\"1040\"/>\n"
            "            <FEATURE x=\"1e-07\" y=\"1.23457e+08\" z=\"0\" time=\"1040\"/>\n"
            "        </SAMPLE>\n"
            "    </CATEGORY>\n"
            "</MLDATA>\n");
}

TEST_F(MlDataFile, SavingNoSamplesCreatesNoFile) {
  MlBench bench(4);
  // Three points do not make up a sample of size 4, so mSamples stays empty and Save returns
  // early.
  bench.train(stroke(3, {0, 0, 0}, {1, 0, 0}), "too short");
  bench.network->Save(path("none.xml"));
  EXPECT_FALSE(exists(path("none.xml")));
}

TEST_F(MlDataFile, AFailedSaveIsLoggedAndLeavesNoFile) {
  MlBench bench(1);
  bench.train({{1, 2, 3}}, "a");
  // The parent directory does not exist and Save does not create it, so the write fails and the
  // error goes to the listener.
  bench.network->Save(path("missing/a.xml"));
  ASSERT_EQ(bench.recorder->lines().size(), 1u);
  EXPECT_EQ(bench.recorder->lines()[0].rfind("Machine learning - Save Error : ", 0), 0u);
  EXPECT_FALSE(exists(path("missing")));
}

TEST_F(MlDataFile, ARoundTripKeepsNamesOrderAndSamples) {
  MlBench saved(3);
  // The category name consists of characters that XML must escape in an attribute, so it survives
  // only if writing and reading agree on the escapes.
  for (int i = 0; i < 3; i++) saved.train(stroke(3, {0, 0, 0}, {1, 0, 0}, i * 0.1), "<&\">");
  // Six points at sample size 3 are cut into two samples, so the two calls give the four samples
  // expected below.
  for (int i = 0; i < 2; i++) saved.train(stroke(6, {0, 0, 0}, {0, 1, 0}, i * 0.1), "line");
  saved.network->Save(path("round.xml"));

  MlBench loaded(3);
  loaded.network->Load(path("round.xml"));
  EXPECT_EQ(loaded.network->GetCategories(), (std::vector<std::string>{"<&\">", "line"}));
  EXPECT_EQ(sampleCount(*loaded.network, 0), 3u);
  EXPECT_EQ(sampleCount(*loaded.network, 1), 4u);
  const MlFeature& f = loaded.network->Samples().at(1)[1][2];
  const MlFeature& g = saved.network->Samples().at(1)[1][2];
  // Load reads coordinates as floats while the saved network holds doubles, so the expected value
  // takes the same narrowing.
  EXPECT_EQ(f.y, static_cast<double>(static_cast<float>(g.y)));
  EXPECT_EQ(f.time, g.time);
  ASSERT_TRUE(loaded.recorder->waitTrainings(1));
  // Saved again, the file is the same.
  loaded.network->Save(path("again.xml"));
  // A float keeps six significant decimal digits, so values written with six digits read back and
  // print as the same text.
  EXPECT_EQ(read(path("again.xml")), read(path("round.xml")));
}

TEST_F(MlDataFile, LoadReplacesEarlierData) {
  MlBench bench(1);
  bench.train({{1, 1, 1}}, "old");
  bench.network->Load(write("new.xml", "<MLDATA><CATEGORY name=\"new\"><SAMPLE><FEATURE x=\"2\" y=\"3\" z=\"4\" "
                                       "time=\"7\"/></SAMPLE></CATEGORY></MLDATA>"));
  EXPECT_EQ(bench.network->GetCategories(), std::vector<std::string>{"new"});
  // The new category takes number 0, which "old" held before, because Load clears the names before
  // it numbers any.
  ASSERT_EQ(sampleCount(*bench.network, 0), 1u);
  const MlFeature& f = bench.network->Samples().at(0)[0][0];
  EXPECT_EQ(f.x, 2.0);
  EXPECT_EQ(f.z, 4.0);
  EXPECT_EQ(f.time, 7);
}

// An unclosed element, plain text and an empty file all fail to parse, and a missing file fails at
// stat. Load then returns before it stops the threads, so even the trained state survives.
TEST_F(MlDataFile, FilesThatCannotBeReadChangeNothing) {
  for (const char* text : {"<MLDATA><CATEGORY name=\"x\">", "not xml at all <", ""}) {
    MlBench bench(1);
    bench.train({{1, 1, 1}}, "kept");
    bench.network->Train();
    // Without this wait the state checked below could still be ML_TRAINING.
    ASSERT_TRUE(bench.recorder->waitTrainings(1));
    bench.network->Load(write("bad.xml", text));
    bench.network->Load(path("does-not-exist.xml"));
    EXPECT_EQ(bench.network->GetCategories(), std::vector<std::string>{"kept"}) << text;
    EXPECT_EQ(bench.network->GetTrainingState(), ML_TRAINED) << text;
  }
}

// This file is well-formed, so Load drops the old data first and only then finds no MLDATA root.
// It returns without calling Train, which leaves the state untrained.
TEST_F(MlDataFile, ADocumentWithoutDataLeavesTheClassifierEmpty) {
  MlBench bench(1);
  bench.train({{1, 1, 1}}, "gone");
  bench.network->Train();
  ASSERT_TRUE(bench.recorder->waitTrainings(1));
  bench.network->Load(write("other.xml", "<OTHER><CATEGORY name=\"x\"/></OTHER>"));
  EXPECT_TRUE(bench.network->GetCategories().empty());
  EXPECT_TRUE(bench.network->Samples().empty());
  EXPECT_EQ(bench.network->GetTrainingState(), ML_UNTRAINED);
}

TEST_F(MlDataFile, TheSampleSizeIsRaisedNeverLowered) {
  std::string five = "<MLDATA><CATEGORY name=\"a\"><SAMPLE>";
  for (int i = 0; i < 5; i++) five += "<FEATURE x=\"1\" y=\"2\" z=\"3\" time=\"" + std::to_string(i + 1) + "\"/>";
  five += "</SAMPLE></CATEGORY></MLDATA>";
  std::string file = write("five.xml", five);
  // Each pair holds the size the bench starts with and the size expected after loading a sample of
  // 5. Naming the type in the first pair lets the compiler deduce it for the others.
  for (auto [size, after] : {std::pair<int32_t, uint32_t>{3, 5}, {8, 8}, {5, 5}}) {
    MlBench bench(size);
    bench.network->Load(file);
    EXPECT_EQ(bench.network->SampleSize(), after) << size;
    ASSERT_TRUE(bench.recorder->waitTrainings(1)) << size;
  }
}

// NOTE and OTHER are passed over because children are looked up by name. The nameless category is
// skipped together with its sample.
TEST_F(MlDataFile, OddElementsAreReadWithJudgement) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<MLDATA>\n"
      "  <NOTE/>\n"
      "  <CATEGORY name=\"a\">\n"
      "    <SAMPLE><FEATURE x=\"1.5\" y=\"oops\"/><OTHER/><FEATURE z=\"2\" time=\"9\"/></SAMPLE>\n"
      "    <SAMPLE></SAMPLE>\n"
      "  </CATEGORY>\n"
      "  <CATEGORY><SAMPLE><FEATURE x=\"1\"/></SAMPLE></CATEGORY>\n"
      "  <CATEGORY name=\"b &amp; c\"><SAMPLE><FEATURE x=\"3\" time=\"4\"/></SAMPLE></CATEGORY>\n"
      "  <CATEGORY name=\"a\"><SAMPLE><FEATURE x=\"4\" time=\"5\"/></SAMPLE></CATEGORY>\n"
      "</MLDATA>\n";
  MlBench bench(1);
  bench.network->Load(write("odd.xml", text));
  EXPECT_EQ(bench.network->GetCategories(), (std::vector<std::string>{"a", "b & c"}));
  // One sample comes from each of the two elements named "a"; the empty SAMPLE between them is not
  // counted.
  ASSERT_EQ(sampleCount(*bench.network, 0), 2u);
  const MlSample& first = bench.network->Samples().at(0)[0];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].x, 1.5);
  EXPECT_EQ(first[0].y, 0.0);
  EXPECT_EQ(first[0].time, 0);
  EXPECT_EQ(first[1].z, 2.0);
  EXPECT_EQ(first[1].time, 9);
  EXPECT_EQ(bench.network->SampleSize(), 2u);
  ASSERT_TRUE(bench.recorder->waitTrainings(1));
  // Load writes both messages on the calling thread, so they are already recorded and need no
  // waiting.
  std::vector<std::string> lines = bench.recorder->lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Machine learning - Load : SAMPLE without FEATURE skipped"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Machine learning - Load : CATEGORY without a name skipped"), lines.end());
}

TEST_F(MlDataFile, SamplesLongerThanTheLimitAreSkipped) {
  std::string text = "<MLDATA><CATEGORY name=\"long\"><SAMPLE>";
  // The "<=" makes one feature more than the limit, the shortest sample that is refused.
  for (int i = 0; i <= ML_MAX_SAMPLE_SIZE; i++) text += "<FEATURE x=\"1\"/>";
  text += "</SAMPLE><SAMPLE><FEATURE x=\"2\" time=\"3\"/></SAMPLE></CATEGORY></MLDATA>";
  MlBench bench(1);
  bench.network->Load(write("long.xml", text));
  EXPECT_EQ(sampleCount(*bench.network, 0), 1u);
  // The refused sample must not raise the size either: only the one-feature sample counts.
  EXPECT_EQ(bench.network->SampleSize(), 1u);
}

// Both names are registered although neither category has a usable sample. Load still calls Train,
// which reports the failure through the log and not through trainingFinished.
TEST_F(MlDataFile, CategoriesWithoutSamplesFailToTrain) {
  MlBench bench(1);
  bench.network->Load(write("empty.xml", "<MLDATA><CATEGORY name=\"a\"/><CATEGORY name=\"b\"><SAMPLE/></CATEGORY></MLDATA>"));
  EXPECT_EQ(bench.network->GetCategories(), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(bench.recorder->waitLine("Machine learning - Trainning Error : no samples"));
  EXPECT_EQ(bench.settle(), ML_UNTRAINED);
  EXPECT_EQ(bench.recorder->trainings(), 0);
}

}  // namespace
