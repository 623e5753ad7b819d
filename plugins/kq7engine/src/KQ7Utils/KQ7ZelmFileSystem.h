// The engine's OGRE archive type "ZelmFileSystem" over one local folder: names that are not found
// as asked are tried again in lower case, and nothing outside the folder is ever reached (an
// absolute name resolves only inside it; ".." and links out do not resolve). The root registers the
// factory with OGRE; OGRE makes one archive per resource location of this type.
#pragma once

#include "KQ7Prerequisites.h"

#include <OgreArchiveFactory.h>

#include <set>
#include <string>

namespace KQ7 {

class KQ7ZelmFileSystemArchive : public Ogre::Archive {
 public:
  KQ7ZelmFileSystemArchive(const std::string& name, const std::string& type, bool readOnly);
  ~KQ7ZelmFileSystemArchive() override = default;

  bool isCaseSensitive() const override { return true; }
  void load() override {}
  void unload() override {}
  Ogre::DataStreamPtr open(const Ogre::String& filename, bool readOnly = true) const override;
  Ogre::DataStreamPtr create(const Ogre::String& filename) override;
  void remove(const Ogre::String& filename) override;
  Ogre::StringVectorPtr list(bool recursive = true, bool dirs = false) const override;
  Ogre::FileInfoListPtr listFileInfo(bool recursive = true, bool dirs = false) const override;
  Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive = true, bool dirs = false) const override;
  bool exists(const Ogre::String& filename) const override;
  time_t getModifiedTime(const Ogre::String& filename) const override;
  Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive = true,
                                     bool dirs = false) const override;

  // `name` below `base` with one "/" between them; an absolute name stands for itself.
  static std::string concatenate_path(std::string base, std::string name);
  static bool is_reserved_dir(const char* name);
  // Listing and search skip names that begin with "." while this is set.
  static bool msIgnoreHidden;

 private:
  // Where a requested name leads: the path as joined (what is deleted) and the same path with
  // every link resolved (what is opened and examined).
  struct Resolved {
    std::string joined;
    std::string real;
  };
  bool resolve(const std::string& name, Resolved& out) const;
  void findFiles(const std::string& pattern, bool recursive, bool dirs, Ogre::StringVector* names,
                 Ogre::FileInfoList* details) const;
  void findFiles(const std::string& pattern, bool recursive, bool dirs, Ogre::StringVector* names,
                 Ogre::FileInfoList* details, const std::string& root, std::set<std::string>& visited) const;
};

class KQ7ZelmFileSystemArchiveFactory : public Ogre::ArchiveFactory {
 public:
  ~KQ7ZelmFileSystemArchiveFactory() override = default;
  const Ogre::String& getType() const override;
  using Ogre::ArchiveFactory::createInstance;
  Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override;
  void destroyInstance(Ogre::Archive* archive) override { delete archive; }
};

}  // namespace KQ7
