// NeuralNetwork's data file: Save writes the training samples and category names as XML (MLDATA,
// CATEGORY, SAMPLE, FEATURE), Load reads such a file back in place of the data and trains.
#include <tinyxml2.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "neural_network.h"
#include "plugin_files.h"

namespace {

// Larger files are refused before they are parsed: a data file holds points, not bulk data.
constexpr off_t MAX_DATA_FILE_BYTES = 256 * 1024 * 1024;

// "%g" whatever the process's locale says about decimal points.
std::string shortDecimal(double value) {
  char text[64];
  // Six significant digits turn 0.123456789 into "0.123457" and 1e-7 into "1e-07". The call adds
  // no terminating null, so the string is built from the end pointer it returns.
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, written.ptr);
}

size_t countChildren(const tinyxml2::XMLElement* parent, const char* name) {
  size_t count = 0;
  for (auto* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) count++;
  return count;
}

}  // namespace

// Without samples it returns before touching the path, so an existing file there stays as it is. A
// category that has a name but no entry in mSamples is not written.
void NeuralNetwork::Save(const std::string& path) const {
  if (mSamples.empty()) return;
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("MLDATA");
  doc.InsertEndChild(root);
  for (const auto& [number, samples] : mSamples) {
    tinyxml2::XMLElement* category = doc.NewElement("CATEGORY");
    // Only the name is stored, not the number: Load numbers the categories anew through
    // CategoryNumber.
    category->SetAttribute("name", GetCategory(number).c_str());
    root->InsertEndChild(category);
    for (const MlSample& sample : samples) {
      tinyxml2::XMLElement* element = doc.NewElement("SAMPLE");
      category->InsertEndChild(element);
      for (const MlFeature& f : sample) {
        tinyxml2::XMLElement* feature = doc.NewElement("FEATURE");
        feature->SetAttribute("x", shortDecimal(f.x).c_str());
        feature->SetAttribute("y", shortDecimal(f.y).c_str());
        feature->SetAttribute("z", shortDecimal(f.z).c_str());
        feature->SetAttribute("time", std::to_string(f.time).c_str());
        element->InsertEndChild(feature);
      }
    }
  }
  tinyxml2::XMLPrinter printer(nullptr, false);
  doc.Print(&printer);
  std::string error;
  // CStrSize counts the terminating null, which must not end up in the file.
  if (!zelm::writeFileAtomically(path, std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)), error)) {
    mListener->log("Machine learning - Save Error : " + error);
  }
}

void NeuralNetwork::Load(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (info.st_size > MAX_DATA_FILE_BYTES) {
    mListener->log("Machine learning - Load : file too large");
    return;
  }
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  // Parsing comes before anything is dropped, so a damaged file leaves samples, names and training
  // state as they were. Past this line the old data goes, even if the root turns out not to be
  // MLDATA.
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return;

  // The detection thread appends to mDetections without holding a mutex, so the threads have to be
  // stopped before the clearing below.
  StopThreads(ML_UNTRAINED);
  mSamples.clear();
  {
    std::lock_guard<std::mutex> lock(mCategoriesMutex);
    mCategories.clear();
  }
  mDetections.clear();
  {
    std::lock_guard<std::mutex> lock(mDetectionMutex);
    mDetectionSamples.clear();
    mNewDetectionData = false;
  }

  tinyxml2::XMLElement* root = doc.FirstChildElement("MLDATA");
  if (!root) return;
  // Each round takes the first remaining child and deletes it, which also frees the tree while the
  // samples grow. Every path through the body, the skipping ones included, must delete its
  // element, or the loop would meet the same one forever.
  while (tinyxml2::XMLElement* category = root->FirstChildElement("CATEGORY")) {
    const char* name = category->Attribute("name");
    if (!name) {
      mListener->log("Machine learning - Load : CATEGORY without a name skipped");
      root->DeleteChild(category);
      continue;
    }
    // Asked for before the samples are read, so a category without samples still gets its name and
    // number. Two elements with the same name add to one category.
    uint32_t number = CategoryNumber(name);
    while (tinyxml2::XMLElement* element = category->FirstChildElement("SAMPLE")) {
      size_t features = countChildren(element, "FEATURE");
      if (features == 0 || features > static_cast<size_t>(ML_MAX_SAMPLE_SIZE)) {
        mListener->log(features == 0 ? "Machine learning - Load : SAMPLE without FEATURE skipped"
                                     : "Machine learning - Load : SAMPLE with too many FEATURE elements skipped");
        category->DeleteChild(element);
        continue;
      }
      MlSample sample;
      sample.reserve(features);
      for (auto* f = element->FirstChildElement("FEATURE"); f; f = f->NextSiblingElement("FEATURE")) {
        float x = 0, y = 0, z = 0;
        int time = 0;
        // A missing or malformed attribute leaves the variable at its zero: y="oops" gives 0.
        f->QueryFloatAttribute("x", &x);
        f->QueryFloatAttribute("y", &y);
        f->QueryFloatAttribute("z", &z);
        f->QueryIntAttribute("time", &time);
        sample.push_back({x, y, z, time});
      }
      // The size only rises: a sample of 5 features lifts a size of 3 to 5 but leaves a size of 8
      // alone.
      if (sample.size() > mSampleSize) mSampleSize = static_cast<uint32_t>(sample.size());
      mSamples[number].push_back(std::move(sample));
      category->DeleteChild(element);
    }
    root->DeleteChild(category);
  }
  Train();
}
