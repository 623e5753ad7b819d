# The no-window error ends without a line break, so the next answer joins its line: it is looked
# for inside the line.
grep -ho "KQ7SceneCreate Error: Create a window first to initialise ressources\." log/*.log
