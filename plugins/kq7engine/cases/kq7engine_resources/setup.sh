# The engine's archives of this build beside the case's program, the unit square of testdata/meshes
# (a hard link: the engine's archive refuses links out of a partition), a zip made by zip(1) holding
# a material script and its texture (the loose files go, so only the zip can give them), the same zip
# under two other names, an image for the lighting texture, loose scripts of materials (one broken),
# compositors and particle templates. A script named like one of the shader library archive's, in a
# folder of its own. Outside the partition, a folder with a material script and a zip, reached
# through links from inside; the tree's own path in tree.txt.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
ln ../../meshes/quad.mesh quad.mesh 2>/dev/null || cp ../../meshes/quad.mesh quad.mesh
convert -size 8x8 'xc:rgb(10,20,30)' PNG24:zipped.png
cat > zipped.material <<'MATERIAL'
material ZipMat
{
  technique
  {
    pass
    {
      texture_unit
      {
        texture zipped.png
      }
    }
  }
}
MATERIAL
zip -q pack.zip zipped.material zipped.png
rm zipped.material zipped.png
cp pack.zip pack.zip.old
cp pack.zip pack.zap
convert -size 16x8 'xc:rgb(128,128,160)' PNG24:ibl.png
cat > room.material <<'MATERIAL'
material RoomB
{
  technique
  {
    scheme Night
    pass
    {
    }
  }
  technique
  {
    pass
    {
    }
  }
}
material RoomA
{
  technique
  {
    scheme Day
    pass
    {
    }
  }
}
MATERIAL
mkdir -p sub
cp room.material sub/again.material
printf 'material Broken\n{\n  technique\n  {\n    pass\n    {\n      ambient 1 2 3\n' > broken.material
cat > room.compositor <<'SCRIPT'
compositor Zeta
{
  technique
  {
    target_output
    {
      input previous
    }
  }
}
compositor Alpha
{
  technique
  {
    target_output
    {
      input previous
    }
  }
}
SCRIPT
cat > room.particle <<'SCRIPT'
particle_system Sparks
{
  quota 10
}
particle_system Embers
{
  quota 10
}
SCRIPT
mkdir -p fresh
cat > fresh/RTShaderSystem.material <<'MATERIAL'
material SameNamed
{
  technique
  {
    scheme SameName
    pass
    {
    }
  }
}
MATERIAL
rm -rf ../outside
mkdir ../outside
printf 'material Outside\n{\n}\n' >../outside/evil.material
cp pack.zip ../outside/pack.zip
ln -s ../outside linked
ln -s ../outside/pack.zip linked.zip
printf '%s' "$(pwd)" >tree.txt
