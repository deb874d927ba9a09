import clsx from 'clsx';
import { Check, Monitor, Moon, Sun } from 'lucide-react';
import { useTheme } from '../core/theme/ThemeContext';
import { BRAND_THEMES, THEME_MODES, type ThemeMode } from '../core/theme/tokens';
import { GlassCard } from '../core/ui/GlassCard';

const MODE_ICONS: Record<ThemeMode, typeof Sun> = { light: Sun, dark: Moon, system: Monitor };

export function AppearanceCard() {
  const { mode, brand, setMode, setBrand } = useTheme();
  return (
    <GlassCard padding="lg">
      <h2 className="section-title">外观</h2>
      <p className="label-tag mb-3 mt-4">显示模式</p>
      <div className="grid grid-cols-3 gap-2">
        {THEME_MODES.map(({ value, label }) => {
          const Icon = MODE_ICONS[value];
          return (
            <button
              key={value}
              type="button"
              aria-pressed={mode === value}
              onClick={() => setMode(value)}
              className={clsx(
                'flex items-center justify-center gap-2 rounded-2xl border py-3 text-sm font-bold transition-all',
                mode === value
                  ? 'border-teal-500 bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
                  : 'border-slate-200 bg-white/60 text-slate-600 hover:border-teal-300 dark:border-slate-700 dark:bg-slate-800/40 dark:text-slate-300',
              )}
            >
              <Icon size={16} />
              {label}
            </button>
          );
        })}
      </div>
      <p className="label-tag mb-3 mt-5">品牌色</p>
      <div className="grid grid-cols-4 gap-3 sm:grid-cols-8">
        {BRAND_THEMES.map(({ value, label, swatch }) => (
          <button
            key={value}
            type="button"
            aria-pressed={brand === value}
            title={label}
            onClick={() => setBrand(value)}
            className="flex flex-col items-center gap-1.5"
          >
            <span
              style={{ background: `linear-gradient(135deg, ${swatch[0]}, ${swatch[1]})` }}
              className={clsx(
                'flex h-10 w-10 items-center justify-center rounded-2xl text-white shadow-md transition-transform hover:scale-110',
                brand === value && 'ring-2 ring-slate-900/70 ring-offset-2 dark:ring-white/80 dark:ring-offset-slate-900',
              )}
            >
              {brand === value && <Check size={16} strokeWidth={3} />}
            </span>
            <span className="text-[11px] font-medium text-slate-500 dark:text-slate-400">{label}</span>
          </button>
        ))}
      </div>
    </GlassCard>
  );
}
