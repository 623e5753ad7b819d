// What the natural-feature marker and detector tests share: the booted toolkit with the training
// events recorded as the training threads post them, and a picture trained once per program.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ar_manager.h"
#include "ar_natives.h"
#include "ar_tk_marker.h"
#include "callback_table.h"
#include "nft_scene_test.h"
#include "toolkit_fixture.h"

class ArTkTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    {
      std::lock_guard<std::mutex> hold(postsMutex());
      posts().clear();
    }
    table_ = *ww;
    table_.OBJpostEvent = record;
    ww = &table_;
  }
  void TearDown() override {
    ArManager::Kill();
    ww = &wcb;
    ToolkitTest::TearDown();
  }

  // The (marker serial, result) of each training event posted so far.
  static std::vector<std::pair<uint64_t, int>> trainingEvents() {
    std::lock_guard<std::mutex> hold(postsMutex());
    return posts();
  }
  static std::vector<int> eventsOf(const ArMarker& marker) {
    std::vector<int> found;
    for (const auto& [serial, result] : trainingEvents())
      if (serial == marker.serial()) found.push_back(result);
    return found;
  }

 private:
  static std::mutex& postsMutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::pair<uint64_t, int>>& posts() {
    static std::vector<std::pair<uint64_t, int>> p;
    return p;
  }
  static int record(int event, intptr_t a, intptr_t b) {
    if (event == AR_MARKER_TRAINNED_CB) {
      std::lock_guard<std::mutex> hold(postsMutex());
      posts().emplace_back(static_cast<uint64_t>(a), static_cast<int>(b));
    }
    return 0;
  }
  CBmachine table_;
};
