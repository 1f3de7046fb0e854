// The tangent-space normal of the map at `uv`, turned into the surface's frame at `position`. The
// vertices' tangents are not read: the frame is found per pixel from how the position and the texture
// coordinate change across the screen, which gives the same frame for a smooth mesh.
float3 mappedNormal(sampler2D map, float3 position, float3 normal, float2 uv) {
    float3 n = normalize(normal);
    float3 dp1 = ddx(position), dp2 = ddy(position);
    float2 duv1 = ddx(uv), duv2 = ddy(uv);
    float det = duv1.x * duv2.y - duv2.x * duv1.y;
    float3 t = dp1 * duv2.y - dp2 * duv1.y;
    float3 b = dp2 * duv1.x - dp1 * duv2.x;
    if (abs(det) < 1e-12 || dot(t, t) < 1e-20 || dot(b, b) < 1e-20) return n;
    t = normalize((t - n * dot(n, t)) * sign(det));
    b = normalize((b - n * dot(n, b)) * sign(det));
    float3 m = tex2D(map, uv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}
