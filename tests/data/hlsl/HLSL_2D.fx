// The 2D effect pass in the Direct3D 9 syntax: the finished scene on texture stage 0, put on the
// screen by the first technique with its corners a little darker.
float g_fTime;

sampler Scene : register(s0);

struct ScreenOut {
    float4 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

// The quad's vertices are pre-transformed: the device passes them by this shader, as Direct3D does.
ScreenOut ScreenVS(float4 pos : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    ScreenOut o;
    o.pos = pos;
    o.colour = colour;
    o.uv = uv;
    return o;
}

float4 VignettePS(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    float4 scene = tex2D(Scene, uv) * colour;
    float2 d = uv / 0.99 - 0.5;
    float edge = 1.0 - 0.35 * smoothstep(0.2, 0.5, dot(d, d));
    return float4(scene.rgb * edge, scene.a);
}

technique Screen {
    pass P0 {
        VertexShader = compile vs_2_0 ScreenVS();
        PixelShader = compile ps_2_0 VignettePS();
    }
}
