# The out-of-range component's line carries OGRE's full text of the exception.
grep -h "KQ7WaterComponentGetEnabled: " log/*.log | grep -q "InvalidParametersException: Invalid water component type requested! in SWater::GetComponent" && echo "component 9 logged"
