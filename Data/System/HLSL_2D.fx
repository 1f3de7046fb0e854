QVFX 1
// The 2D effect pass of the effect path (--effects): the finished scene arrives on texture stage 0 and
// is put on the screen by its first (default) technique, the corners a little darker.

parameter float g_fTime

vertex ScreenVertex
out vec2 vUv;
out vec4 vColour;
out vec2 vPlace;
void main() {
  vUv = qv_TexCoord0;
  vColour = qv_Color0;
  vPlace = (qv_Position.xy - qv_Viewport.xy) / qv_Viewport.zw;
  gl_Position = qv_ClipFromPixels(qv_Position);
}
end

fragment Vignette
in vec2 vUv;
in vec4 vColour;
in vec2 vPlace;
void main() {
  vec4 scene = texture(qv_Stage0, vUv) * vColour;
  vec2 d = vPlace - vec2(0.5);
  float edge = 1.0 - 0.35 * smoothstep(0.2, 0.5, dot(d, d));
  qv_FragColor = vec4(scene.rgb * edge, scene.a);
}
end

technique Screen
  pass P0
    program ScreenVertex Vignette
  end
end
