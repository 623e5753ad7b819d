#version 330 core
// What cannot be picked: black in both targets (a colour the switcher never hands out, and depth 0)
// and its depth in the depth buffer, so that it hides what lies behind it whichever is drawn first.
layout(location = 0) out vec4 fragColour;
layout(location = 1) out vec4 fragDepth;

void main()
{
    fragColour = vec4(0.0);
    fragDepth = vec4(0.0);
}
