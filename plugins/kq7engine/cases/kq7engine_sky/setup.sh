# The engine's archives of this build beside the case's program, the unit square of testdata/meshes
# (a hard link: the engine's archive refuses links out of a partition), six faces of one solid
# colour each for the sky box's cube and the material script that joins them.
redist="$(cd ../../../../../tree/ogre_redist && pwd)"
ln -s "$redist" ogre_redist
ln ../../meshes/quad.mesh quad.mesh 2>/dev/null || cp ../../meshes/quad.mesh quad.mesh
face() { convert -size 16x16 "xc:$2" "PNG24:sky_$1.png"; }
face fr 'rgb(255,0,0)'
face bk 'rgb(0,255,0)'
face lf 'rgb(0,0,255)'
face rt 'rgb(255,255,0)'
face up 'rgb(0,255,255)'
face dn 'rgb(255,0,255)'
face dome 'rgb(200,100,50)'
cat > sky.material <<'MATERIAL'
material SkyCube
{
  technique
  {
    pass
    {
      lighting off
      depth_write off
      texture_unit
      {
        cubic_texture sky_fr.png sky_bk.png sky_lf.png sky_rt.png sky_up.png sky_dn.png combinedUVW
        tex_address_mode clamp
      }
    }
  }
}
material SkyFlat
{
  technique
  {
    pass
    {
      lighting off
      depth_write off
      texture_unit
      {
        texture sky_dome.png
      }
    }
  }
}
MATERIAL
