// Back-face lighting for the run-time shader system's vertex programs: a normal that faces away
// from the viewer is turned round. The viewer lies along +Z under an orthographic projection (whose
// last row is 0 0 0 1) and at the view-space origin otherwise.
void SGX_FaceViewer(in mat4 projection, in vec3 viewPos, inout vec3 normal)
{
	vec3 toViewer = projection[3][3] == 1.0 ? vec3(0.0, 0.0, 1.0) : -viewPos;
	if (dot(normal, toViewer) < 0.0)
		normal = -normal;
}
