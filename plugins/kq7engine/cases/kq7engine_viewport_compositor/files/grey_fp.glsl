#version 150
in vec2 uv;
uniform sampler2D scene;
out vec4 fragColour;
void main()
{
  vec3 c = texture(scene, uv).rgb;
  fragColour = vec4(vec3(dot(c, vec3(0.299, 0.587, 0.114))), 1.0);
}
