#pragma once

// X's sideways wheel for the framework. X reports a tilted wheel, and a
// touchpad's sideways scroll, as presses of buttons 6 (left) and 7 (right);
// the framework reads buttons 1 to 5 only and drops the rest, and it does not
// ask X for smooth scrolling, so these presses are all it could get. From the
// call on, Xlib hands it each press of button 6 or 7 as one of the wheel's
// buttons 4 or 5 with Shift held, which the view takes as a sideways scroll.
// The releases stay as they are: the framework reads only their modifier
// keys, which so drop Shift again. The first call installs the conversion on
// the framework's connection to X; later calls do nothing. Message thread
// only.
void takeSidewaysWheelButtons();
