// The "teal" family follows the brand tokens of the style sheet, so every
// element coloured teal takes the brand the user chose. color-mix keeps the
// tokens plain hex values while opacity modifiers (bg-teal-500/20) still work.
const brandShade = (shade) =>
  `color-mix(in srgb, var(--brand-${shade}) calc(<alpha-value> * 100%), transparent)`;

const shades = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950];

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./frontend/index.html', './frontend/**/*.{ts,tsx}'],
  darkMode: 'class',
  theme: {
    extend: {
      colors: {
        teal: Object.fromEntries(shades.map((s) => [s, brandShade(s)])),
      },
      fontFamily: {
        // Chinese text needs a CJK font named before the generic families:
        // system-ui and sans-serif may resolve to fonts without its glyphs.
        sans: ['"Plus Jakarta Sans"', 'Inter', '"Noto Sans CJK SC"', 'system-ui', 'sans-serif'],
      },
      borderRadius: {
        '4xl': '2rem',
      },
      boxShadow: {
        'teal-glow': '0 0 20px rgba(20,184,166,.3)',
        'card-hover': '0 8px 32px rgba(0,0,0,.12)',
      },
      backgroundImage: {
        'teal-gradient': 'linear-gradient(135deg,#14b8a6,#0d9488)',
      },
      keyframes: {
        'page-enter': {
          from: { opacity: '0', transform: 'translateX(18px) scale(.99)' },
          to: { opacity: '1', transform: 'translateX(0) scale(1)' },
        },
        'fade-in': {
          from: { opacity: '0' },
          to: { opacity: '1' },
        },
        breathe: {
          '0%, 100%': { transform: 'scale(1)', boxShadow: '0 0 0 0 rgba(20,184,166,0)' },
          '40%': { transform: 'scale(1.06)', boxShadow: '0 0 0 10px rgba(20,184,166,.12)' },
          '70%': { transform: 'scale(1.03)', boxShadow: '0 0 0 18px rgba(20,184,166,.05)' },
        },
        'pulse-ring': {
          from: { transform: 'scale(.9)', opacity: '.6' },
          to: { transform: 'scale(1.6)', opacity: '0' },
        },
      },
      animation: {
        'page-enter': 'page-enter .32s cubic-bezier(.22,1,.36,1) both',
        'fade-in': 'fade-in .25s ease',
        breathe: 'breathe 3.2s ease-in-out infinite',
        'pulse-ring': 'pulse-ring 2.4s ease-out infinite',
      },
    },
  },
  plugins: [],
};
