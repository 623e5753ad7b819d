// Bone names of different rigs: their normal forms, their semantic keys, and the bone maps that
// pair two lists of names.
#include "ALStringCleaner.h"

#include <gtest/gtest.h>

namespace {

// Runs the bone-name functions over tables of names and compares each result with a written-out
// one. The first test feeds one name to both the normal form and the semantic key; the second
// hands whole lists to createBoneMap. The functions keep nothing between calls, so the rows may
// stand in any order, and a trace names the row that fails.
TEST(ALStringCleanerBones, NamesOfManyRigsGiveTheirNormalFormsAndSemanticKeys) {
  struct Row {
    std::string name, normal, semantic;
  };
  // Rows without a side show two outcomes: "Ring2" is a keyword and keeps "ring2", while "Hand"
  // gets an underscore after an empty side. "Bone_Joint_Hand" loses its first prefix only, and
  // "Thigh_L" keeps its mark because a side letter is looked for at the front.
  const Row rows[] = {
      {"rig:Hips", "hips", "hips"},
      {"Pelvis", "pelvis", "hips"},
      {"Root", "root", "hips"},
      {"Chest", "chest", "spine"},
      {"Torso", "torso", "spine"},
      {"rig:LeftArm", "leftarm", "left_upper_arm"},
      {"rig:LeftForeArm", "leftforearm", "left_lower_arm"},
      {"rig:LeftHand", "lefthand", "left_hand"},
      {"rig:RightShoulder", "rightshoulder", "right_shoulder"},
      {"rig:Spine1", "spine1", "spine1"},
      {"rig:LeftHandIndex1", "lefthandindex1", "left_handindex1"},
      {"rig:LeftToeBase", "lefttoebase", "left_toebase"},
      {"ToeBase", "toebase", "_toebase"},
      {"Hand", "hand", "_hand"},
      {"Arm Left", "arm left", "left_upper_arm"},
      {"Bip01 L UpperArm", "l upperarm", "left_upper_arm"},
      {"L UpperArm", "l upperarm", "left_upper_arm"},
      {"R_Hand", "r_hand", "right_hand"},
      {"LowerArm", "lowerarm", "_lower_arm"},
      {"Leg", "leg", "leg"},
      {"Ring2", "ring2", "ring2"},
      {"Armature|Hand_End", "hand", "_hand"},
      {"Hips_Root", "hips", "hips"},
      {"Forearm", "lowerarm", "_lower_arm"},
      {"Shin", "lowerleg", "_lower_leg"},
      {"Clav", "clavicle", "_shoulder"},
      {"Thigh", "upperleg", "_upper_leg"},
      {"Thigh_L", "thigh_l", "thigh_l"},
      {"Bone_Joint_Hand", "joint_hand", "joint_hand"},
      {"root_bone_spine", "bone_spine", "bone_spine"},
      {"a/b\\c:Head_nub", "head", "head"},
      {"   ", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ALStringCleaner::normalizeBoneName(row.name), row.normal);
    EXPECT_EQ(ALStringCleaner::getBoneSemantic(row.name), row.semantic);
  }
}

TEST(ALStringCleanerBones, BoneMapsPairEachTargetOnceByTheStrictestTestFirst) {
  using Map = std::map<std::string, std::string>;
  struct Row {
    const char* what;
    std::vector<std::string> source, target;
    Map expected;
  };
  // In the semantic row, "l upperarm" and "leftarm" do not contain each other but share the key
  // "left_upper_arm". In the row with the blank name, "head" is taken by an earlier pass, which
  // leaves "jaw" as the first free target.
  const Row rows[] = {
      {"a name met twice in the source takes its target once", {"Hips", "hips"}, {"HIPS"}, Map{{"Hips", "HIPS"}}},
      // 'Pelvis' would take 'hips' semantically, but the exact pass gives it to 'Hips' first.
      {"exact matches win over earlier semantic ones", {"Pelvis", "Hips"}, {"hips"}, Map{{"Hips", "hips"}}},
      {"normal forms", {"mixamorig:LeftHand", "Armature|Spine_end"}, {"spine", "lefthand"},
       Map{{"mixamorig:LeftHand", "lefthand"}, {"Armature|Spine_end", "spine"}}},
      {"semantic keys", {"Bip01 L UpperArm", "R_Hand"}, {"rig:RightHand", "rig:LeftArm"},
       Map{{"Bip01 L UpperArm", "rig:LeftArm"}, {"R_Hand", "rig:RightHand"}}},
      {"containment", {"spine_twist"}, {"neck", "spine"}, Map{{"spine_twist", "spine"}}},
      {"an empty normal form takes the first free target", {"Head", " "}, {"head", "jaw", "eye"},
       Map{{"Head", "head"}, {" ", "jaw"}}},
      {"no partner", {"tail"}, {"head"}, Map{}},
      {"empty lists", {}, {"head"}, Map{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Whole maps are compared, so a pair too many fails as surely as a missing one.
    EXPECT_EQ(ALStringCleaner::createBoneMap(row.source, row.target), row.expected);
  }
}

}  // namespace
