import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import type { ThemeContextValue } from './ThemeContext';

// The key-value client is the shell's; here it is an in-memory file.
const file = new Map<string, unknown>();
const calls: string[] = [];
let failLoad = false;
vi.mock('../bridge/store', () => ({
  Store: {
    load: vi.fn(async (path: string) => {
      calls.push(`load ${path}`);
      if (failLoad) throw 'unknown path';
      return {
        get: async (key: string) => file.get(key),
        set: async (key: string, value: unknown) => {
          calls.push(`set ${key}=${String(value)}`);
          file.set(key, value);
        },
        save: async () => {
          calls.push('save');
        },
      };
    }),
  },
}));

// A controllable "(prefers-color-scheme: dark)".
let systemDark = false;
const listeners = new Set<(e: { matches: boolean }) => void>();
function setSystemDark(dark: boolean) {
  systemDark = dark;
  listeners.forEach((l) => l({ matches: dark }));
}

beforeEach(() => {
  file.clear();
  calls.length = 0;
  failLoad = false;
  systemDark = false;
  listeners.clear();
  document.documentElement.className = '';
  document.documentElement.removeAttribute('data-theme');
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query === '(prefers-color-scheme: dark)' && systemDark;
    },
    media: query,
    addEventListener: (_: string, l: (e: { matches: boolean }) => void) => listeners.add(l),
    removeEventListener: (_: string, l: (e: { matches: boolean }) => void) => listeners.delete(l),
  }));
  vi.resetModules();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function mountTheme() {
  const { ThemeProvider } = await import('./ThemeProvider');
  const { useTheme } = await import('./ThemeContext');
  const seen: { current?: ThemeContextValue } = {};
  function Probe() {
    seen.current = useTheme();
    return <span data-testid="probe">{`${seen.current.mode}/${seen.current.brand}/${seen.current.isDark}`}</span>;
  }
  render(
    <ThemeProvider>
      <Probe />
    </ThemeProvider>,
  );
  await act(async () => {});
  return { theme: () => seen.current!, text: () => screen.getByTestId('probe').textContent };
}

const root = document.documentElement;

describe('ThemeProvider', () => {
  it('without stored keys stays light and teal, with no brand attribute', async () => {
    root.classList.add('dark');
    const { text } = await mountTheme();
    expect(text()).toBe('light/teal/false');
    expect(root.classList.contains('dark')).toBe(false);
    expect(root.hasAttribute('data-theme')).toBe(false);
  });

  it('applies the stored mode and brand', async () => {
    file.set('theme_mode', 'dark');
    file.set('brand_theme', 'violet');
    const { text } = await mountTheme();
    expect(text()).toBe('dark/violet/true');
    expect(root.classList.contains('dark')).toBe(true);
    expect(root.getAttribute('data-theme')).toBe('violet');
  });

  it('takes unknown stored values as they are: an unknown mode counts as light', async () => {
    file.set('theme_mode', 'sepia');
    file.set('brand_theme', 'purple');
    const { text } = await mountTheme();
    expect(text()).toBe('sepia/purple/false');
    expect(root.getAttribute('data-theme')).toBe('purple');
    expect(root.classList.contains('dark')).toBe(false);
  });

  it('stays light and teal when the file cannot be opened', async () => {
    failLoad = true;
    const { text } = await mountTheme();
    expect(text()).toBe('light/teal/false');
  });

  it('follows the system in mode "system" without any action of the user', async () => {
    systemDark = true;
    file.set('theme_mode', 'system');
    const { text } = await mountTheme();
    expect(text()).toBe('system/teal/true');
    expect(root.classList.contains('dark')).toBe(true);
    act(() => setSystemDark(false));
    expect(root.classList.contains('dark')).toBe(false);
    act(() => setSystemDark(true));
    expect(root.classList.contains('dark')).toBe(true);
  });

  it('ignores the system outside mode "system"', async () => {
    const { text } = await mountTheme();
    act(() => setSystemDark(true));
    expect(text()).toBe('light/teal/false');
    expect(root.classList.contains('dark')).toBe(false);
  });

  it('setMode and setBrand apply at once, then write and save the key', async () => {
    const { theme } = await mountTheme();
    calls.length = 0;
    await act(async () => theme().setMode('dark'));
    expect(root.classList.contains('dark')).toBe(true);
    await act(async () => theme().setBrand('orange'));
    expect(root.getAttribute('data-theme')).toBe('orange');
    await act(async () => theme().setBrand('teal'));
    expect(root.hasAttribute('data-theme')).toBe(false);
    expect(calls).toEqual([
      'set theme_mode=dark',
      'save',
      'set brand_theme=orange',
      'save',
      'set brand_theme=teal',
      'save',
    ]);
  });

  it('opens "settings.json" once and keeps it open', async () => {
    const { theme } = await mountTheme();
    await act(async () => theme().setMode('dark'));
    await act(async () => theme().setMode('light'));
    expect(calls.filter((c) => c.startsWith('load'))).toEqual(['load settings.json']);
  });

  it('keeps a choice in force when storing it fails', async () => {
    failLoad = true;
    const { theme, text } = await mountTheme();
    await act(async () => theme().setMode('dark'));
    expect(text()).toBe('dark/teal/true');
  });
});

describe('useTheme without a provider', () => {
  it('reads light and teal with setters that do nothing', async () => {
    const { useTheme } = await import('./ThemeContext');
    let value: ThemeContextValue | undefined;
    function Probe() {
      value = useTheme();
      return null;
    }
    render(<Probe />);
    expect(value).toMatchObject({ mode: 'light', brand: 'teal', isDark: false });
    expect(() => value!.setMode('dark')).not.toThrow();
  });
});
