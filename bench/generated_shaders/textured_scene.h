// What both programs of this benchmark draw: the benchmark's 100 spheres (bench_scene.h), lit by
// its directional light, with one textured material (a 64 x 64 checker in the diffuse unit,
// ambient, diffuse and specular colours) in place of the plain one.
#pragma once

#include <Ogre.h>

#include <vector>

inline Ogre::MaterialPtr makeTexturedMaterial(const std::string& group) {
  const int size = 64;
  std::vector<unsigned char> texels(size * size * 4);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      unsigned char* t = &texels[(y * size + x) * 4];
      const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
      t[0] = dark ? 60 : 230;
      t[1] = dark ? 90 : 200;
      t[2] = dark ? 140 : 120;
      t[3] = 255;
    }
  }
  Ogre::TexturePtr checker = Ogre::TextureManager::getSingleton().createManual(
      "BenchChecker", group, Ogre::TEX_TYPE_2D, size, size, 0, Ogre::PF_BYTE_RGBA);
  checker->getBuffer()->blitFromMemory(Ogre::PixelBox(size, size, 1, Ogre::PF_BYTE_RGBA, texels.data()));
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("Bench/Textured", group);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setAmbient(0.3f, 0.3f, 0.3f);
  pass->setDiffuse(0.9f, 0.9f, 0.9f, 1.0f);
  pass->setSpecular(0.4f, 0.4f, 0.4f, 1.0f);
  pass->setShininess(20);
  Ogre::TextureUnitState* unit = pass->createTextureUnitState();
  unit->setName("diffuse");
  unit->setTexture(checker);
  return material;
}
