import clsx from 'clsx';

export interface ChipOption<V extends string = string> {
  value: V;
  label: string;
}

interface FilterChipsProps<V extends string> {
  /** Names the row; drawn before the chips only with `showLabel`. */
  label: string;
  showLabel?: boolean;
  options: readonly ChipOption<V>[];
  selected: V;
  onSelect: (value: V) => void;
  /** One line that scrolls sideways, instead of wrapping onto more lines. */
  scrolls?: boolean;
}

/** One row of chips of which exactly one is chosen, drawn filled in the brand colour. */
export function FilterChips<V extends string>({ label, showLabel = false, options, selected, onSelect, scrolls = false }: FilterChipsProps<V>) {
  return (
    <div
      role="group"
      aria-label={label}
      className={clsx('flex gap-1.5', scrolls ? 'scrollbar-hide overflow-x-auto' : 'flex-wrap items-center')}
    >
      {showLabel && (
        <span aria-hidden="true" className="label-tag mr-1">
          {label}
        </span>
      )}
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={selected === option.value}
          onClick={() => onSelect(option.value)}
          className={clsx(
            'shrink-0 whitespace-nowrap rounded-xl px-3 py-1.5 text-xs font-bold transition-colors',
            selected === option.value
              ? 'bg-teal-500 text-white shadow-[0_0_20px_var(--brand-glow)]'
              : 'bg-white/70 text-slate-500 hover:text-teal-600 dark:bg-slate-800/60 dark:text-slate-300',
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
