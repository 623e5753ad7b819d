// The "MltkEngine" natives on the booted machine: what _CRml makes of its arguments, how point
// lists are read, and the idle cost of a trained classifier.
#include <chrono>
#include <cmath>
#include <thread>

#include "ml_test_listener.h"
#include "process_probes.h"
#include "toolkit_fixture.h"

namespace {

// Runs the natives by evaluating script expressions and then inspects the C++ network behind the
// resulting handle. SetUp declares the script variable mlc, which lets a classifier be shared by
// several expressions of one test. The CPU test goes round the VM and builds a NeuralNetwork
// directly with a recording listener.
class MlToolkit : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_EQ(compile("typeof mlc = ObjMl;;"), 0) << log->text();
  }
  // The classifier the expression evaluates to, or null.
  NeuralNetwork* classifier(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return zelm::objectOf<NeuralNetwork>(m, result());
  }
};

TEST_F(MlToolkit, CreationReadsModeSizeAndThreshold) {
  struct Case {
    const char* arguments;  // mode, sample size, threshold
    MlMode mode;
    uint32_t size;
    float threshold;
  };
  // The rows cover both sides of each choice: nil and -3 fall to position, 1 and 7 to direction.
  // Size 1024 and a threshold above 1 are taken unchanged, and a NaN threshold arrives as NIL and
  // so gets the default.
  const Case cases[] = {
      {"0 4 nil", ML_MODE_POSITION, 4, 0.79999995f},
      {"nil 1 0.5", ML_MODE_POSITION, 1, 0.5f},
      {"1 1024 0.9", ML_MODE_DIRECTION, 1024, 0.9f},
      {"7 2 (sqrt (-.1.0))", ML_MODE_DIRECTION, 2, 0.79999995f},  // the VM gives NaN as NIL
      {"(-3) 3 1.5", ML_MODE_POSITION, 3, 1.5f},
  };
  for (const Case& c : cases) {
    NeuralNetwork* network = classifier(std::string("_CRml channel ") + c.arguments);
    ASSERT_NE(network, nullptr) << c.arguments;
    EXPECT_EQ(network->Mode(), c.mode) << c.arguments;
    EXPECT_EQ(network->SampleSize(), c.size) << c.arguments;
    EXPECT_EQ(network->Threshold(), c.threshold) << c.arguments;
  }
  // One step below 0.8, not 0.8 itself.
  EXPECT_LT(0.79999995f, 0.8f);
  EXPECT_TRUE(logged("_CRML ...object creation successful"));
}

TEST_F(MlToolkit, PointListsAreReadInOrderWithNilsAsZero) {
  // With sample size 1 each point becomes a sample of its own, so [1][0] below is the second
  // point.
  NeuralNetwork* network = classifier("set mlc = _CRml channel 0 1 nil");
  ASSERT_NE(network, nullptr);
  // Three elements go in, but the nil in the middle is passed over, which leaves two samples.
  ASSERT_EQ(evaluate("_MlAddTrainingData mlc [1.0 nil 2.0]::nil::[3.0 4.0 (sqrt (-.1.0))]::nil \"a\""), 1);
  EXPECT_EQ(result(), ITOO(0));
  ASSERT_EQ(network->Samples().at(0).size(), 2u);
  const MlFeature& first = network->Samples().at(0)[0][0];
  const MlFeature& second = network->Samples().at(0)[1][0];
  EXPECT_EQ(first.x, 1.0);
  EXPECT_EQ(first.y, 0.0);
  EXPECT_EQ(first.z, 2.0);
  EXPECT_EQ(second.y, 4.0);
  EXPECT_EQ(second.z, 0.0);
  // An empty list is NIL.
  ASSERT_EQ(evaluate("_MlAddTrainingData mlc nil \"a\""), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(logged("_MlAddTrainingData : received nil parameter"));
}

TEST_F(MlToolkit, CategoriesComeBackAsAList) {
  ASSERT_NE(classifier("set mlc = _CRml channel 0 1 nil"), nullptr);
  ASSERT_EQ(evaluate("_MlGetCategories mlc"), 1);
  // Without categories the list is empty, which a script sees as NIL.
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_MlAddTrainingData mlc [1.0 1.0 1.0]::nil \"first\""), 1);
  // AddTrainingData drops data that comes 29 ms or less after the last addition; without this
  // pause "second" would be missing.
  std::this_thread::sleep_for(std::chrono::milliseconds(35));
  ASSERT_EQ(evaluate("_MlAddTrainingData mlc [1.0 1.0 1.0]::nil \"second\""), 1);
  // Checks the order of first use, and through the nil rest that there are exactly two names.
  ASSERT_EQ(evaluate("let _MlGetCategories mlc -> [a [b rest]] in strcatn a::\" \"::b::(if rest == nil then \" end\" "
                     "else \" more\")::nil"),
            1);
  EXPECT_EQ(resultString(), "first second end");
}

TEST_F(MlToolkit, ATrainedClassifierWithoutInputCostsNoCpu) {
  auto network = std::make_unique<NeuralNetwork>(4, 0.79999995f, ML_MODE_POSITION, 0, std::make_unique<MlRecorder>());
  // Odd rounds add "h" and even rounds "v", five each; four points make exactly one sample of size
  // 4.
  for (int i = 0; i < 10; i++) {
    network->AddTrainingData(stroke(4, {0, 0, 0}, {i % 2 ? 1.0 : 0.0, i % 2 ? 0.0 : 1.0, 0}, i * 0.01),
                             i % 2 ? "h" : "v");
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
  }
  network->Train();
  // Waits 5 seconds at most (1000 times 5 ms); the assertion after the loop tells success from a
  // timeout.
  for (int i = 0; i < 1000 && network->GetTrainingState() != ML_TRAINED; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(network->GetTrainingState(), ML_TRAINED);
  // A full window, recognised and reported or emptied at the pause, then nothing.
  network->AddDetectionData(stroke(20, {0, 0, 0}, {1, 0, 0}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double before = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  // A quarter of a CPU second in 5 seconds is 5 percent of one core; a thread spinning without
  // input would use far more.
  EXPECT_LT(processCpuSeconds() - before, 0.25);
}

}  // namespace
