# The no-window error, said before any buffer was asked for, on a line of its own.
grep -ho "KQ7SceneCreate Error: Create a window first to initialise ressources\.$" log/*.log
