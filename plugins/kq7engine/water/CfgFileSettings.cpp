// The water configuration file as a whole: the blocks save writes in order (version, main
// settings, components and their groups, render-target sizes, module and noise sections), the
// atomic write into the caller's directory, and load with its version check.
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <functional>

#include "CfgFileManager.h"
#include "Hydrax.h"
#include "HydraxLog.h"
#include "plugin_files.h"

namespace Hydrax {

namespace {

// Saves the water's state as one text file and applies such a file back. Tables pair each key with
// a getter and a setter, so saving and loading walk the same lists and stay in step. Saving
// gathers the blocks in memory, writes them in one go and registers the directory with the
// resource group that loading searches. Loading checks the version before it touches the water,
// then applies main settings, components with their groups, render-target sizes, and last the
// module's and noise's own sections.
constexpr const char* kGroup = "Hydrax";
// Written into each saved file and compared as exact text on loading, so changing it makes load
// refuse files saved under the former value.
constexpr const char* kVersion = "0.5.5";
// A render target of more than this on a side is no size a file may ask for.
constexpr int kLargestTexture = 16384;

// The object a setting belongs to: the water object itself or its god rays manager.
template <typename Owner>
Owner* ownerOf(Hydrax& hydrax);
// Lets one setting template serve two classes: the owner type deduced from the member pointers
// picks the object at call time.
template <>
Hydrax* ownerOf<Hydrax>(Hydrax& hydrax) {
  return &hydrax;
}
template <>
GodRaysManager* ownerOf<GodRaysManager>(Hydrax& hydrax) {
  return hydrax.getGodRaysManager();
}

// The typed reader of each kind of value a setting holds.
template <typename Value>
Value fileValue(Ogre::ConfigFile& file, const std::string& key);
// The value type selects the reader and with it the tag. Only types with a specialization here can
// be used in the tables; another type, such as Vector2, needs its own first.
template <>
int fileValue<int>(Ogre::ConfigFile& file, const std::string& key) {
  return CfgFileManager::_getIntValue(file, key);
}
template <>
float fileValue<float>(Ogre::ConfigFile& file, const std::string& key) {
  return CfgFileManager::_getFloatValue(file, key);
}
template <>
bool fileValue<bool>(Ogre::ConfigFile& file, const std::string& key) {
  return CfgFileManager::_getBoolValue(file, key);
}
template <>
Ogre::Vector3 fileValue<Ogre::Vector3>(Ogre::ConfigFile& file, const std::string& key) {
  return CfgFileManager::_getVector3Value(file, key);
}

// One parameter of the water object or of one of its managers: its setting line written from the
// getter, its value read from the file and handed to the setter.
struct Setting {
  // Both functions receive the water object when called and keep no pointer to it, so the tables
  // can be shared by all water objects.
  std::function<std::string(Hydrax&)> line;
  std::function<void(Hydrax&, Ogre::ConfigFile&)> apply;
  // The depth group writes an empty line before its distance limit.
  bool emptyLineBefore;
};

// Owner and Value are deduced from the setter, Stored from the getter, which may return a
// reference or another convertible type. The getter must be const and the setter must take a const
// reference, or the deduction fails.
template <typename Owner, typename Value, typename Stored>
Setting setting(const char* key, Stored (Owner::*get)() const, void (Owner::*set)(const Value&),
                bool emptyLineBefore = false) {
  return Setting{[key, get](Hydrax& hydrax) {
                   // The conversion to Value picks the writer overload. The reader below is chosen
                   // by the same Value, so the tag written is the tag looked up, even when the
                   // getter returns a different type. The key is held as a pointer, so it must
                   // outlive the table, as a string literal does.
                   return CfgFileManager::_getCfgString(key, Value((ownerOf<Owner>(hydrax)->*get)()));
                 },
                 [key, set](Hydrax& hydrax, Ogre::ConfigFile& file) {
                   (ownerOf<Owner>(hydrax)->*set)(fileValue<Value>(file, key));
                 },
                 emptyLineBefore};
}

// Built on the first call and kept from then on. The order here is the order of the lines in the
// file and of the setter calls on loading.
const std::vector<Setting>& mainSettings() {
  static const std::vector<Setting> settings = {
      setting("Position", &Hydrax::getPosition, &Hydrax::setPosition),
      setting("PlanesError", &Hydrax::getPlanesError, &Hydrax::setPlanesError),
      setting("FullReflectionDistance", &Hydrax::getFullReflectionDistance, &Hydrax::setFullReflectionDistance),
      setting("GlobalTransparency", &Hydrax::getGlobalTransparency, &Hydrax::setGlobalTransparency),
      setting("NormalDistortion", &Hydrax::getNormalDistortion, &Hydrax::setNormalDistortion),
      setting("WaterColor", &Hydrax::getWaterColor, &Hydrax::setWaterColor)};
  return settings;
}

struct Component {
  const char* name;
  HydraxComponent bit;
};

// The names are the words of the "Components" line, so renaming one makes its component stay off
// when an earlier file is loaded. The order sets only the order of that line.
const Component kComponents[] = {{"Sun", HYDRAX_COMPONENT_SUN},
                                 {"Foam", HYDRAX_COMPONENT_FOAM},
                                 {"Depth", HYDRAX_COMPONENT_DEPTH},
                                 {"Smooth", HYDRAX_COMPONENT_SMOOTH},
                                 {"Caustics", HYDRAX_COMPONENT_CAUSTICS},
                                 {"Underwater", HYDRAX_COMPONENT_UNDERWATER},
                                 {"UnderwaterReflections", HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS},
                                 {"UnderwaterGodRays", HYDRAX_COMPONENT_UNDERWATER_GODRAYS}};

// The parameters of one component, written when the water has the component and read when the
// file lists it.
struct Group {
  // Must equal the component's name in kComponents: saving tests the bit, but loading looks for
  // this text in the file's list.
  const char* component;
  HydraxComponent bit;
  const char* comment;
  std::vector<Setting> settings;
};

// Underwater and UnderwaterReflections have no group, as they carry no parameters here; they
// appear in the component list alone.
const std::vector<Group>& groups() {
  static const std::vector<Group> list = {
      {"Sun",
       HYDRAX_COMPONENT_SUN,
       "#Sun parameters",
       {setting("SunPosition", &Hydrax::getSunPosition, &Hydrax::setSunPosition),
        setting("SunStrength", &Hydrax::getSunStrength, &Hydrax::setSunStrength),
        setting("SunArea", &Hydrax::getSunArea, &Hydrax::setSunArea),
        setting("SunColor", &Hydrax::getSunColor, &Hydrax::setSunColor)}},
      {"Foam",
       HYDRAX_COMPONENT_FOAM,
       "#Foam parameters",
       {setting("FoamMaxDistance", &Hydrax::getFoamMaxDistance, &Hydrax::setFoamMaxDistance),
        setting("FoamScale", &Hydrax::getFoamScale, &Hydrax::setFoamScale),
        setting("FoamStart", &Hydrax::getFoamStart, &Hydrax::setFoamStart),
        setting("FoamTransparency", &Hydrax::getFoamTransparency, &Hydrax::setFoamTransparency)}},
      {"Depth",
       HYDRAX_COMPONENT_DEPTH,
       "#Depth parameters",
       {setting("DepthLimit", &Hydrax::getDepthLimit, &Hydrax::setDepthLimit),
        setting("DistLimit", &Hydrax::getDistLimit, &Hydrax::setDistLimit, true)}},
      {"Smooth",
       HYDRAX_COMPONENT_SMOOTH,
       "#Smooth transitions parameters",
       {setting("SmoothPower", &Hydrax::getSmoothPower, &Hydrax::setSmoothPower)}},
      {"Caustics",
       HYDRAX_COMPONENT_CAUSTICS,
       "#Caustics parameters",
       {setting("CausticsScale", &Hydrax::getCausticsScale, &Hydrax::setCausticsScale),
        setting("CausticsPower", &Hydrax::getCausticsPower, &Hydrax::setCausticsPower),
        setting("CausticsEnd", &Hydrax::getCausticsEnd, &Hydrax::setCausticsEnd)}},
      // Exposure and intensity are stored as they are: the underwater compositor reads them every frame.
      {"UnderwaterGodRays",
       HYDRAX_COMPONENT_UNDERWATER_GODRAYS,
       "#God rays parameters",
       {setting("GodRaysExposure", &Hydrax::getGodRaysExposure, &Hydrax::_setGodRaysExposure),
        setting("GodRaysIntensity", &Hydrax::getGodRaysIntensity, &Hydrax::_setGodRaysIntensity),
        setting("GodRaysSpeed", &GodRaysManager::getSimulationSpeed, &GodRaysManager::setSimulationSpeed),
        setting("GodRaysNumberOfRays", &GodRaysManager::getNumberOfRays, &GodRaysManager::setNumberOfRays),
        setting("GodRaysRaysSize", &GodRaysManager::getRaysSize, &GodRaysManager::setRaysSize),
        setting("GodRaysIntersections", &GodRaysManager::isObjectIntersectionsEnabled,
                &GodRaysManager::setObjectIntersectionsEnabled)}}};
  return list;
}

struct RenderTarget {
  const char* key;
  RttManager::RttType type;
};

// Each key is used for both writing and reading a size, and gets the "<size>" tag added by the
// line writer.
const RenderTarget kRenderTargets[] = {{"Rtt_Quality_Reflection", RttManager::RTT_REFLECTION},
                                       {"Rtt_Quality_Refraction", RttManager::RTT_REFRACTION},
                                       {"Rtt_Quality_Depth", RttManager::RTT_DEPTH},
                                       {"Rtt_Quality_URDepth", RttManager::RTT_DEPTH_REFLECTION},
                                       {"Rtt_Quality_GPUNormalMap", RttManager::RTT_GPU_NORMAL_MAP}};

std::string settingsText(Hydrax* hydrax, const std::vector<Setting>& settings) {
  std::string text;
  for (const Setting& s : settings) {
    if (s.emptyLineBefore) text += "\n";
    text += s.line(*hydrax);
  }
  return text;
}

// Every setter in the table is called, also for a key the file lacks; that one receives zero,
// false or the zero vector and does not keep its present value.
void applySettings(Hydrax* hydrax, Ogre::ConfigFile& file, const std::vector<Setting>& settings) {
  for (const Setting& s : settings) s.apply(*hydrax, file);
}

// Only a name inside the directory: no separator, no "." or "..".
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

bool CfgFileManager::save(const std::string& fileName, const std::string& path) const {
  std::string data = "#Hydrax cfg file.\n\n";
  data += "#Hydrax version field\n" + _getVersionCfgString();
  data += "#Main options field\n" + settingsText(mHydrax, mainSettings()) + "\n";
  data += "#Components field\n" + _getComponentsCfgString();
  data += "#Rtt quality field(0x0 = Auto)\n" + _getRttCfgString() + "\n";
  // Without a module both sections are left out, since the noise is reached through the module.
  // Loading visits them in the same order.
  if (Module::Module* module = mHydrax->getModule()) {
    module->saveCfg(data);
    if (Noise::Noise* noise = module->getNoise()) noise->saveCfg(data);
  }
  return _saveToFile(data, fileName, path);
}

// The key carries no type tag, so it is read with getSetting directly and not through a typed
// reader.
std::string CfgFileManager::_getVersionCfgString() const { return std::string("HydraxVersion=") + kVersion + "\n\n"; }

std::string CfgFileManager::_getComponentsCfgString() const {
  std::string names;
  for (const Component& c : kComponents) {
    // Sun, Foam and Depth give "Components=Sun|Foam|Depth". With no component on, the line is
    // still written, with an empty value.
    if (!mHydrax->isComponent(c.bit)) continue;
    if (!names.empty()) names += "|";
    names += c.name;
  }
  std::string data = "Components=" + names + "\n\n";
  for (const Group& g : groups()) {
    // The comment is turned into a std::string at the line feed because two C strings cannot be
    // added.
    if (mHydrax->isComponent(g.bit)) data += g.comment + std::string("\n") + settingsText(mHydrax, g.settings) + "\n";
  }
  return data;
}

std::string CfgFileManager::_getRttCfgString() const {
  std::string data;
  for (const RenderTarget& t : kRenderTargets) {
    data += _getCfgString(t.key, mHydrax->getRttManager()->getOptions(t.type).TextureSize);
  }
  return data;
}

bool CfgFileManager::_saveToFile(const std::string& data, const std::string& fileName, const std::string& path) const {
  // Checked before the name is joined to the path, so a name with a slash cannot lead the write
  // into another directory.
  if (!isPlainFileName(fileName)) {
    logMessage("CfgFileManager: bad file name " + fileName);
    return false;
  }
  std::string error;
  // Returning here leaves the resource locations as they were, so a failed write changes nothing
  // in the group.
  if (!zelm::writeFileAtomically(path + "/" + fileName, data, error)) return false;
  // The file of an empty directory is written at the root, which is where the group must look.
  const std::string location = path.empty() ? "/" : path;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // Removing the location before adding it again makes OGRE list the directory anew, so that a
  // file just created is found by load. An OGRE exception from the removal is ignored and the
  // location is added all the same.
  try {
    groups.removeResourceLocation(location, kGroup);
  } catch (const Ogre::Exception&) {
  }
  groups.addResourceLocation(location, "FileSystem", kGroup, false, true);
  logMessage(fileName + " saved in " + path + " .");
  return true;
}

bool CfgFileManager::load(const std::string& fileName) const {
  std::pair<bool, Ogre::ConfigFile> result;
  _loadCfgFile(fileName, result);
  if (!result.first) return false;
  Ogre::ConfigFile& file = result.second;
  // Stands before the first setter, so a file of another version leaves the water unchanged.
  if (!_checkVersion(file)) return false;
  applySettings(mHydrax, file, mainSettings());
  _loadComponentsSettings(file);
  _loadRttSettings(file);
  // The module is the one the water has now; the file's section is handed to it, and no module is
  // created here.
  if (Module::Module* module = mHydrax->getModule()) {
    module->loadCfg(file);
    if (Noise::Noise* noise = module->getNoise()) noise->loadCfg(file);
  }
  return true;
}

void CfgFileManager::_loadCfgFile(const std::string& fileName, std::pair<bool, Ogre::ConfigFile>& result) const {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // Asking first turns an absent file into a plain false, where opening it would raise an
  // exception.
  if (!groups.resourceExists(kGroup, fileName)) {
    result.first = false;
    logMessage("CfgFileManager::_getCfgFile(...): " + fileName + " doesn't found in " + kGroup + " resource group.");
    return;
  }
  result.first = true;
  // A key ends at the first tab, colon or equals sign, so setting names must contain none of
  // these. The last argument trims white space around keys and values.
  result.second.load(groups.openResource(fileName, kGroup), "\t:=", true);
  logMessage(fileName + " loaded.");
}

bool CfgFileManager::_checkVersion(Ogre::ConfigFile& file) const {
  // A file without the field yields empty text, which differs from the version and is refused too.
  if (file.getSetting("HydraxVersion") == kVersion) return true;
  logMessage("Config file version doesn't correspond with Hydrax version.");
  return false;
}

void CfgFileManager::_loadComponentsSettings(Ogre::ConfigFile& file) const {
  // The pieces are not trimmed: "Sun | Foam" gives "Sun " and " Foam", and neither matches a
  // component name.
  const std::vector<std::string> listed = Ogre::StringUtil::split(file.getSetting("Components"), "|");
  uint32_t mask = HYDRAX_COMPONENTS_NONE;
  for (const Component& c : kComponents) {
    // Unknown names in the list are passed over. The mask starts from none, so a component the
    // file does not list is not requested, even if the water has it now.
    if (_isStringInList(listed, c.name)) mask |= c.bit;
  }
  // The components are set before their parameters, so the setters below run on a water that
  // already has the new set.
  mHydrax->setComponents(static_cast<HydraxComponent>(mask));
  // The list decides, not what the water kept of it: caustics without depth still get their
  // settings.
  for (const Group& g : groups()) {
    if (_isStringInList(listed, g.component)) applySettings(mHydrax, file, g.settings);
  }
}

void CfgFileManager::_loadRttSettings(Ogre::ConfigFile& file) const {
  for (const RenderTarget& t : kRenderTargets) {
    Size size = _getSizeValue(file, t.key);
    // Both sides are judged together: 16384x512 passes, while 16385x512 or 512x-1 becomes 0x0, the
    // automatic size. A missing key already reads as 0x0 and passes without a message.
    if (size.Width < 0 || size.Height < 0 || size.Width > kLargestTexture || size.Height > kLargestTexture) {
      logMessage(std::string("CfgFileManager: ") + t.key + " " + sizeText(size) + " out of range, 0x0 used");
      size = Size(0, 0);
    }
    mHydrax->getRttManager()->setTextureSize(t.type, size);
  }
}

}  // namespace Hydrax
