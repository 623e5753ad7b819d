# zelm_opencv: the OpenCV modules the run-time links (core, image processing, calibration, features,
# FLANN, machine learning and ArUco), with their headers. A program whose ZELM_OPENCV_ARCHIVES
# property is on takes them from their Debian archives: zelmvm, whose every start would otherwise
# have the dynamic loader bind some eight thousand symbols of these seven libraries (an eighth of an
# empty run's instructions) although most programs never call OpenCV. The other programs, the test
# programs among them, link the shared libraries: some of them also link OpenCV modules that only
# exist shared here, and one process must not hold two copies of a module it calls into directly.
# The modules zelmvm opens at their first use (image files, video, optical flow, the cascade
# classifier) bring their own shared copy of the core; they trade only matrices with ours, which
# carry their own allocator.
find_package(OpenCV REQUIRED COMPONENTS core imgproc calib3d features2d flann ml aruco)

# Users before the modules they use, as a static link needs them.
set(zelm_opencv_modules aruco calib3d features2d ml flann imgproc core)
set(zelm_opencv_archives "")
set(zelm_opencv_shared "")
foreach(module ${zelm_opencv_modules})
  find_library(ZELM_OPENCV_${module}_ARCHIVE libopencv_${module}.a REQUIRED)
  list(APPEND zelm_opencv_archives "${ZELM_OPENCV_${module}_ARCHIVE}")
  list(APPEND zelm_opencv_shared opencv_${module})
endforeach()
# What the core's archive needs that its shared library brought itself.
find_library(ZELM_OPENCV_TBB tbb REQUIRED)
find_library(ZELM_OPENCV_LAPACK lapack REQUIRED)
find_library(ZELM_OPENCV_BLAS blas REQUIRED)
find_library(ZELM_OPENCV_ZLIB z REQUIRED)
list(APPEND zelm_opencv_archives "${ZELM_OPENCV_TBB}" "${ZELM_OPENCV_LAPACK}" "${ZELM_OPENCV_BLAS}" "${ZELM_OPENCV_ZLIB}"
     ${CMAKE_DL_LIBS} Threads::Threads)

add_library(zelm_opencv INTERFACE)
target_include_directories(zelm_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
set(zelm_opencv_archived "$<BOOL:$<TARGET_PROPERTY:ZELM_OPENCV_ARCHIVES>>")
target_link_libraries(zelm_opencv INTERFACE "$<${zelm_opencv_archived}:${zelm_opencv_archives}>"
                                            "$<$<NOT:${zelm_opencv_archived}>:${zelm_opencv_shared}>")
