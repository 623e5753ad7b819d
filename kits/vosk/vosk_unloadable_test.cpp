// The kit built against libraries that cannot be opened (as on a system without pocketsphinx): a
// model still reads its folder, but no recogniser is made, and the standard error says which
// library and function are missing.
#include <gtest/gtest.h>

#include <string>

#include "vosk_api.h"

namespace {

TEST(VoskWithoutPocketsphinx, MakesNoRecogniserAndSaysWhatIsMissing) {
  VoskModel* model = vosk_model_new(ZELM_SPHINX_MODEL);
  ASSERT_NE(model, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vosk_recognizer_new(model, 16000.0f), nullptr);
  EXPECT_EQ(vosk_recognizer_new(model, 16000.0f), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cmd_ln_init of " ZELM_SPHINXBASE_SONAME " cannot be loaded"), std::string::npos) << said;
  EXPECT_NE(said.find("ps_args of " ZELM_POCKETSPHINX_SONAME " cannot be loaded"), std::string::npos) << said;
  // Each function is looked up once, so a second attempt says nothing more.
  EXPECT_EQ(said.find("cmd_ln_init", said.find("cmd_ln_init") + 1), std::string::npos) << said;
  vosk_model_free(model);
}

}  // namespace
