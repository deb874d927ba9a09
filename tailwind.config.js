/** @type {import('tailwindcss').Config} */
export default {
  content: ['./frontend/index.html', './frontend/**/*.{ts,tsx}'],
  darkMode: 'class',
  theme: {
    extend: {},
  },
  plugins: [],
};
