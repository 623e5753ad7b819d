// The stereo natives of "KQ7Zelm.pkg" that choose a buffer's stereo mode and its stereo camera's
// eye spacing, view rotation, projection, lens corrections, mesh mapping, eye sizes and stereo
// window, its distortion meshes and eye textures, over the window's stereo forwards (see
// KQ7Natives.h).
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7Exception.h"
#include "KQ7Natives.h"
#include "KQ7Root.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// The buffer at `depth`; null, with a log line naming the native, when it is NIL or destroyed.
SWindow* stereoBuffer(Mmachine* m, int depth, const char* native) {
  // Depth counts from the last argument, which is at 0, so a native of n arguments finds its
  // buffer at n - 1: depth 4 for the five arguments of KQ7BufferSetStereoWindow.
  SWindow* window = zelm::objectArg<SWindow>(m, ww->MMget(m, depth), native);
  if (!window) ww->MMechostr(2, "%s: the buffer is NIL or destroyed\n", native);
  return window;
}

// (buffer, F): a refusing setting of one float, NIL or NaN read as `nilValue` or `nanValue`.
template <void (SWindow::*Setter)(const float&)>
int setStereoFloat(Mmachine* m, const char* native, float nilValue = 0.0f, float nanValue = 0.0f) {
  SWindow* window = stereoBuffer(m, 1, native);
  // A missing buffer ends the test first, so a call logs one reason at most from here and the
  // setter is never reached with a null window. Either way the script reads NIL, where a setting
  // that went through answers 1.
  if (!window || refusedWhileRendering(native)) return leaveResult(m, 2, NIL);
  const int32_t given = ww->MMget(m, 0);
  // NIL has to be told apart before OTOF, which would otherwise convert the marker as if it were a
  // number. The NaN test comes second and covers values the script really gave. For
  // KQ7BufferSetStereoFOVy, NIL therefore sets 1.0 and NaN sets 0.0.
  float value = given == NIL ? nilValue : OTOF(given);
  if (std::isnan(value)) value = nanValue;
  (window->*Setter)(value);
  return leaveResult(m, 2, ITOO(1));
}

// (buffer, [F F F F]): a refusing lens correction; NIL switches it off.
template <void (SWindow::*Setter)(bool, Ogre::Vector4)>
int setStereoCorrection(Mmachine* m, const char* native) {
  SWindow* window = stereoBuffer(m, 1, native);
  if (!window || refusedWhileRendering(native)) return leaveResult(m, 2, NIL);
  const int32_t tuple = ww->MMget(m, 0);
  // A tuple that does not hold the four fields takes this path too. Switching off counts as
  // success, so the answer is 1 and NIL stays reserved for a missing buffer or a refusal.
  if (zelm::tupleBlock(m, tuple, 4) < 0) {
    (window->*Setter)(false, Ogre::Vector4::ZERO);
    return leaveResult(m, 2, ITOO(1));
  }
  Ogre::Vector4 coefficients;
  // OTOP is usable here because tupleBlock has already accepted the tuple. A NIL or NaN field
  // reads 0 without switching the correction off: [0.2 NIL 0.1 0.0] enables it with (0.2, 0, 0.1,
  // 0).
  for (int i = 0; i < 4; i++) coefficients[i] = floatArg(ww->MMfetch(m, OTOP(tuple), i));
  (window->*Setter)(true, coefficients);
  return leaveResult(m, 2, ITOO(1));
}

// A matrix argument, row by row (NIL and NaN elements read 0); false for NIL or a NIL row.
bool matrixArg(Mmachine* m, int32_t value, Ogre::Matrix4& out) {
  // ISREF must pass before OTOP and MMsize may look at the block, and the size must pass before
  // MMfetch. Longer tuples are accepted and their extra fields ignored.
  if (!ISREF(value) || ww->MMsize(m, OTOP(value)) < 4) return false;
  for (int row = 0; row < 4; row++) {
    const int32_t cells = ww->MMfetch(m, OTOP(value), row);
    // Rows are written as they are checked, so a bad third row leaves the first two already copied
    // into `out`. Callers must drop the matrix when the answer is false, as both matrix setters
    // below do.
    if (!ISREF(cells) || ww->MMsize(m, OTOP(cells)) < 4) return false;
    for (int column = 0; column < 4; column++) out[row][column] = floatArg(ww->MMfetch(m, OTOP(cells), column));
  }
  return true;
}

// Pushes the matrix as four row tuples of four floats (NaN as NIL) in a tuple. 0 or -1.
int pushMatrix(Mmachine* m, const Ogre::Matrix4& matrix) {
  // Each row's four floats are folded into one tuple before the next row starts, so the stack
  // holds one value per finished row and the last pushTuple folds those four. A failure returns
  // with partial values still pushed; the caller has to restore the stack.
  for (int row = 0; row < 4; row++) {
    for (int column = 0; column < 4; column++) {
      const float f = matrix[row][column];
      if (ww->MMpush(m, std::isnan(f) ? NIL : FTOO(f))) return -1;
    }
    if (zelm::pushTuple(m, 4)) return -1;
  }
  return zelm::pushTuple(m, 4);
}

// A pair argument [a b] of integers (NIL fields 0); false for NIL.
bool pointArg(Mmachine* m, int32_t value, SPoint<int>& out) {
  // `out` is assigned only on success, so a caller can preload a default and ignore the answer, as
  // KQ7BufferSetStereoWindow does.
  if (!ISREF(value) || ww->MMsize(m, OTOP(value)) < 2) return false;
  const int32_t x = ww->MMfetch(m, OTOP(value), 0), y = ww->MMfetch(m, OTOP(value), 1);
  out = SPoint<int>(x == NIL ? 0 : OTOI(x), y == NIL ? 0 : OTOI(y));
  return true;
}

// A pair argument [F F] (NIL and NaN fields 0); false for NIL.
bool vector2Arg(Mmachine* m, int32_t value, Ogre::Vector2& out) {
  if (!ISREF(value) || ww->MMsize(m, OTOP(value)) < 2) return false;
  out = Ogre::Vector2(floatArg(ww->MMfetch(m, OTOP(value), 0)), floatArg(ww->MMfetch(m, OTOP(value), 1)));
  return true;
}

// One eye's distortion mesh [vertices indices] read into the stereo manager's arrays. Vertices
// that are NIL or have no position are skipped, as are NIL texture coordinates and NIL or -1 indices.
StereoManager::Mesh meshArg(Mmachine* m, int32_t mesh, const char* native) {
  StereoManager::Mesh out;
  forEachListElement(m, fieldOf(m, mesh, 0), native, [&](int32_t vertex) {
    const int32_t position = fieldOf(m, vertex, 0);
    // The skip comes before anything is appended, because vertices, uvs, vignette and timeWarp are
    // parallel arrays: entry i of each belongs to the same kept vertex.
    if (!ISREF(position)) return;
    out.vertices.emplace_back(floatArg(fieldOf(m, position, 0)), floatArg(fieldOf(m, position, 1)),
                              floatArg(fieldOf(m, position, 2)));
    std::vector<Ogre::Vector2> uvs;
    forEachListElement(m, fieldOf(m, vertex, 1), native, [&](int32_t uv) {
      if (ISREF(uv)) uvs.emplace_back(floatArg(fieldOf(m, uv, 0)), floatArg(fieldOf(m, uv, 1)));
    });
    // The list is appended even when it is empty, which keeps uvs as long as vertices. Vertices
    // may carry different numbers of coordinates.
    out.uvs.push_back(std::move(uvs));
    out.vignette.push_back(floatArg(fieldOf(m, vertex, 2)));
    out.timeWarp.push_back(floatArg(fieldOf(m, vertex, 3)));
  });
  forEachListElement(m, fieldOf(m, mesh, 1), native, [&](int32_t index) {
    // NIL is tested before OTOI so that the marker is never read as an index. The indices that
    // remain keep the order of the script's list.
    if (index != NIL && OTOI(index) != -1) out.indices.push_back(OTOI(index));
  });
  return out;
}

}  // namespace

// Takes (buffer, left mesh, right mesh). If either mesh is NIL, neither eye is changed.
int KQ7BufferSetStereoMeshes(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 2, "KQ7BufferSetStereoMeshes");
  const int32_t left = ww->MMget(m, 1), right = ww->MMget(m, 0);
  if (!window || left == NIL || right == NIL) return leaveResult(m, 3, NIL);
  // Both meshes are copied out of VM memory into C++ arrays before the first eye is set, so the
  // window calls below work on no VM block.
  const StereoManager::Mesh leftMesh = meshArg(m, left, "KQ7BufferSetStereoMeshes");
  const StereoManager::Mesh rightMesh = meshArg(m, right, "KQ7BufferSetStereoMeshes");
  window->SetStereoMeshLeft(leftMesh.vertices, leftMesh.uvs, leftMesh.vignette, leftMesh.timeWarp, leftMesh.indices);
  window->SetStereoMeshRight(rightMesh.vertices, rightMesh.uvs, rightMesh.vignette, rightMesh.timeWarp,
                             rightMesh.indices);
  return leaveResult(m, 3, ITOO(1));
}

// Answers [first second flag], the two texture ids followed by 1 under Direct3D 11. The flag is 0
// for other render systems and also when there is no root.
int KQ7BufferGetStereoTextures(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoTextures");
  if (!window) return leaveResult(m, 1, NIL);
  const std::pair<unsigned int, unsigned int> textures = window->GetStereoTextures();
  const bool direct3D11 = zelmRoot && zelmRoot->GetRenderSystem() == SRoot::RS_DIRECTX11;
  // The buffer argument is popped once the window has been read, so `entry` marks the place where
  // the result belongs. Building the tuple from there leaves one value on the stack, as
  // leaveResult does.
  ww->MMpull(m);
  const int32_t entry = ww->MMgetPP(m);
  // The native ids go out at pointer width, as handles of Direct3D 11 would be.
  if (zelm::pushObjPtr(m, reinterpret_cast<void*>(static_cast<uintptr_t>(textures.first))) ||
      zelm::pushObjPtr(m, reinterpret_cast<void*>(static_cast<uintptr_t>(textures.second))) ||
      ww->MMpush(m, ITOO(direct3D11 ? 1 : 0)) || zelm::pushTuple(m, 3)) {
    // The || chain stops at the first failed push, with an unknown number of values above `entry`.
    // Resetting the pointer drops them, NIL takes the result's place and -1 reports the failure.
    ww->MMsetPP(m, entry);
    ww->MMpush(m, NIL);
    return -1;
  }
  return 0;
}

int KQ7BufferSetStereoMeshUvParams(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 4, "KQ7BufferSetStereoMeshUvParams");
  if (!window) return leaveResult(m, 5, NIL);
  Ogre::Vector2 v[4];
  // The pairs are read in script order: i = 0 is at depth 3, just after the buffer, and i = 3 is
  // at depth 0. The window is called after the loop, so one bad pair leaves the whole mapping as
  // it was.
  for (int i = 0; i < 4; i++) {
    if (!vector2Arg(m, ww->MMget(m, 3 - i), v[i])) return leaveResult(m, 5, NIL);
  }
  window->SetStereoMeshUVConfig(v[0], v[1], v[2], v[3]);
  return leaveResult(m, 5, ITOO(1));
}

int KQ7BufferSetStereoMeshTextureSize(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 2, "KQ7BufferSetStereoMeshTextureSize");
  SPoint<int> left, right;
  // Both sizes are required, and they are read before refusedWhileRendering is asked. A NIL field
  // inside a pair is still accepted, as 0.
  if (!window || !pointArg(m, ww->MMget(m, 1), left) || !pointArg(m, ww->MMget(m, 0), right) ||
      refusedWhileRendering("KQ7BufferSetStereoMeshTextureSize")) {
    return leaveResult(m, 3, NIL);
  }
  // The eye targets are made again at the next frame, whose fitting the size change asks for.
  engineCall(2, "KQ7BufferSetStereoMeshTextureSize : %s\n", [&] { window->SetStereoMeshRttSize(left, right); });
  window->SetSizeDirty();
  return leaveResult(m, 3, ITOO(1));
}

int KQ7BufferSetStereoWindow(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 4, "KQ7BufferSetStereoWindow");
  if (!window || refusedWhileRendering("KQ7BufferSetStereoWindow")) return leaveResult(m, 5, NIL);
  // These defaults survive when pointArg answers false, so a NIL size means 1280 x 1024. A pair
  // with a NIL field does replace them: [NIL 600] gives 0 x 600, not 1280 x 600.
  SPoint<int> position(0, 0), size(1280, 1024);
  pointArg(m, ww->MMget(m, 3), position);
  pointArg(m, ww->MMget(m, 2), size);
  const int32_t monitor = ww->MMget(m, 1), enable = ww->MMget(m, 0);
  // A NIL monitor is passed as -1. The window is enabled by any integer from 1 up; NIL, 0 and
  // negatives disable it.
  window->SetStereoWindow(position, size, monitor == NIL ? -1 : OTOI(monitor), enable != NIL && OTOI(enable) >= 1);
  return leaveResult(m, 5, ITOO(1));
}

int KQ7BufferGetStereoViewportSize(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoViewportSize");
  if (!window) return leaveResult(m, 1, NIL);
  const std::pair<SPoint<int>, SPoint<int>> sizes = window->GetStereoViewportSize();
  ww->MMpull(m);
  const int32_t entry = ww->MMgetPP(m);
  // The pushes build [[x y] [x y]] from the inside: two integers become one tuple, two more become
  // a second, and the last pushTuple joins the two that are left.
  if (ww->MMpush(m, ITOO(sizes.first.x)) || ww->MMpush(m, ITOO(sizes.first.y)) || zelm::pushTuple(m, 2) ||
      ww->MMpush(m, ITOO(sizes.second.x)) || ww->MMpush(m, ITOO(sizes.second.y)) || zelm::pushTuple(m, 2) ||
      zelm::pushTuple(m, 2)) {
    ww->MMsetPP(m, entry);
    ww->MMpush(m, NIL);
    return -1;
  }
  return 0;
}

// Takes (buffer, left, right, enable). A disabling call and a malformed matrix end differently:
// the first resets the projection and answers 1, the second answers NIL and changes nothing.
int KQ7BufferSetStereoProjectionMatrix(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 3, "KQ7BufferSetStereoProjectionMatrix");
  if (!window) return leaveResult(m, 4, NIL);
  const int32_t enable = ww->MMget(m, 0), right = ww->MMget(m, 1), left = ww->MMget(m, 2);
  // A NIL matrix switches the custom projection off even when `enable` is 1. Identity matrices are
  // handed over along with the false flag.
  if (enable == NIL || OTOI(enable) < 1 || left == NIL || right == NIL) {
    window->SetStereoCustomProjectonMatrix(false, Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY);
    return leaveResult(m, 4, ITOO(1));
  }
  Ogre::Matrix4 leftMatrix, rightMatrix;
  // Both matrices must be read completely before the window is touched, so a bad right matrix
  // cannot leave the left eye changed alone.
  if (!matrixArg(m, left, leftMatrix) || !matrixArg(m, right, rightMatrix)) return leaveResult(m, 4, NIL);
  window->SetStereoCustomProjectonMatrix(true, leftMatrix, rightMatrix);
  return leaveResult(m, 4, ITOO(1));
}

// Answers [left right] whether or not the custom projection is in use. The `use` flag is not part
// of the result; KQ7BufferGetStereoCustomProjection returns it.
int KQ7BufferGetStereoProjectionMatrix(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoProjectionMatrix");
  if (!window) return leaveResult(m, 1, NIL);
  bool use = false;
  Ogre::Matrix4 left, right;
  window->GetStereoCustomProjectonMatrix(use, left, right);
  ww->MMpull(m);
  const int32_t entry = ww->MMgetPP(m);
  if (pushMatrix(m, left) || pushMatrix(m, right) || zelm::pushTuple(m, 2)) {
    ww->MMsetPP(m, entry);
    ww->MMpush(m, NIL);
    return -1;
  }
  return 0;
}

int KQ7BufferGetStereoCustomProjection(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoCustomProjection");
  if (!window) return leaveResult(m, 1, NIL);
  bool use = false;
  Ogre::Matrix4 left, right;
  // The window hands out the flag and both matrices in one call, so the matrices are fetched here
  // only to be dropped.
  window->GetStereoCustomProjectonMatrix(use, left, right);
  return leaveResult(m, 1, ITOO(use ? 1 : 0));
}

int KQ7BufferSetStereoTimeWarpMatrix(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 4, "KQ7BufferSetStereoTimeWarpMatrix");
  if (!window) return leaveResult(m, 5, NIL);
  Ogre::Matrix4 matrices[4];
  for (int i = 0; i < 4; i++) {
    // A NIL matrix or row changes nothing, as in the custom projection.
    if (!matrixArg(m, ww->MMget(m, 3 - i), matrices[i])) return leaveResult(m, 5, NIL);
  }
  // Reached only when all four matrices were read; they are passed in the script's order, the one
  // next to the buffer first.
  window->SetStereoTimeWarpMatrix(matrices[0], matrices[1], matrices[2], matrices[3]);
  return leaveResult(m, 5, ITOO(1));
}

int KQ7BufferSetStereoProjectionCenterOffset(Mmachine* m) {
  return setStereoFloat<&SWindow::SetStereoProjectionOffset>(m, "KQ7BufferSetStereoProjectionCenterOffset");
}

int KQ7BufferSetStereoAspectRatio(Mmachine* m) {
  return setStereoFloat<&SWindow::SetStereoAspectRatio>(m, "KQ7BufferSetStereoAspectRatio");
}

int KQ7BufferSetStereoFOVy(Mmachine* m) {
  // This is the one user of setStereoFloat that gives its own fallbacks; the others take 0 for
  // both NIL and NaN.
  return setStereoFloat<&SWindow::SetStereoFOVy>(m, "KQ7BufferSetStereoFOVy", 1.0f, 0.0f);
}

int KQ7BufferSetStereoDistortion(Mmachine* m) {
  return setStereoCorrection<&SWindow::SetStereoDistortion>(m, "KQ7BufferSetStereoDistortion");
}

int KQ7BufferSetStereoChromAbCorrection(Mmachine* m) {
  return setStereoCorrection<&SWindow::SetStereoChromaticAbCorrection>(m, "KQ7BufferSetStereoChromAbCorrection");
}

int KQ7BufferSetStereoVision(Mmachine* m) { return leaveResult(m, 4, NIL); }

int KQ7BufferGetStereoVisionProperties(Mmachine* m) { return leaveResult(m, 1, NIL); }

int KQ7BufferGetStereoMode(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoMode");
  // The mode goes out as the enum's integer, the same numbering that KQ7BufferSetStereoMode casts
  // from.
  return leaveResult(m, 1, window ? ITOO(static_cast<int32_t>(window->GetStereoMode())) : NIL);
}

int KQ7BufferSetStereoMode(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoMode");
  if (!window || refusedWhileRendering("KQ7BufferSetStereoMode")) return leaveResult(m, 2, NIL);
  const int32_t given = ww->MMget(m, 0);
  // NIL and values above 15 select mode 0 instead of being refused: 15 is passed on, 16 becomes 0,
  // and the script still reads 1.
  const int mode = given == NIL || OTOI(given) > 15 ? 0 : OTOI(given);
  try {
    window->SetStereoMode(static_cast<StereoManager::StereoMode>(mode));
  } catch (const SException& e) {
    ww->MMechostr(2, "KQ7BufferSetStereoMode : %s\n", e.GetDescription().c_str());
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferGetStereoEyeSpacing(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoEyeSpacing");
  if (!window) return leaveResult(m, 1, NIL);
  const float spacing = window->GetStereoEyesSpacing();
  return leaveResult(m, 1, std::isnan(spacing) ? NIL : FTOO(spacing));
}

int KQ7BufferSetStereoEyeSpacing(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoEyeSpacing");
  if (!window) return leaveResult(m, 2, NIL);
  // NIL and NaN set a spacing of 0 and still answer 1. This setter does not consult
  // refusedWhileRendering, unlike those built on setStereoFloat.
  window->SetStereoEyesSpacing(floatArg(ww->MMget(m, 0)));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferSetStereoRotateView(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 1, "KQ7BufferSetStereoRotateView");
  if (!window || refusedWhileRendering("KQ7BufferSetStereoRotateView")) return leaveResult(m, 2, NIL);
  const int32_t state = ww->MMget(m, 0);
  window->SetStereoRotateView(state != NIL && OTOI(state) >= 1);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7BufferGetStereoRotateView(Mmachine* m) {
  SWindow* window = stereoBuffer(m, 0, "KQ7BufferGetStereoRotateView");
  // Off is answered as 0 and a missing buffer as NIL, so a script must not treat the two as the
  // same.
  return leaveResult(m, 1, window ? ITOO(window->GetStereoRotateView() ? 1 : 0) : NIL);
}

}  // namespace KQ7
