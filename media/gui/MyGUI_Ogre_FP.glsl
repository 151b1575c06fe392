// GUI fragment program: the texel tinted by the vertex colour (skins are RGBA, font pages are
// luminance + alpha; both read the same way).
#version 120
uniform sampler2D guiTexture;
varying vec4 vColour;
varying vec2 vUV;

void main()
{
    gl_FragColor = vColour * texture2D(guiTexture, vUV);
}
