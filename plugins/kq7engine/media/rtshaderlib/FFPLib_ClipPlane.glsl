// The engine's slice plane for the run-time shader system's programs: a fragment on the plane's
// positive side is dropped, as the engine's own programs do; a plane without direction cuts
// nothing.
void FFP_Clip_Plane(in vec4 plane, in vec3 worldPos)
{
	if ((plane.x + plane.y + plane.z) != 0.0 && dot(plane.xyz, worldPos) + plane.w > 0.0)
		discard;
}
