# Moves the pointer to (X, Y) on the screen as an input device does, through XTest: SDL follows the
# desktop pointer by the raw input events such moves make, which a warp by another client lacks.
import sys

from Xlib import X, display
from Xlib.ext import xtest

d = display.Display()
xtest.fake_input(d, X.MotionNotify, x=int(sys.argv[1]), y=int(sys.argv[2]))
d.sync()
