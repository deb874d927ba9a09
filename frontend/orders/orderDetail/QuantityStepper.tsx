interface QuantityStepperProps {
  value: number;
  onChange: (next: number) => void;
  max?: number;
  disabled?: boolean;
  label: string;
  /** A number field between the buttons in place of the plain figure. */
  typed?: (text: string) => number;
}

/** Minus, the quantity, plus; never below 0 and, with `max`, never above it. */
export function QuantityStepper({ value, onChange, max, disabled = false, label, typed }: QuantityStepperProps) {
  const button = 'flex h-8 w-8 items-center justify-center rounded-xl font-bold disabled:opacity-40';
  return (
    <div className="flex items-center gap-2">
      <button type="button" aria-label={`减少${label}`} className={`${button} bg-slate-100 text-slate-600 dark:bg-slate-800`}
        disabled={disabled || value <= 0} onClick={() => onChange(Math.max(0, value - 1))}>
        −
      </button>
      {typed ? (
        <input type="number" aria-label={`${label}数量`} className="input-field w-16 text-center" min={0} max={max} value={value}
          disabled={disabled} onChange={(e) => onChange(typed(e.target.value))} />
      ) : (
        <span className="w-8 text-center font-bold" aria-label={`${label}数量`}>{value}</span>
      )}
      <button type="button" aria-label={`增加${label}`} className={`${button} bg-[image:var(--brand-gradient)] text-white`}
        disabled={disabled || (max !== undefined && value >= max)} onClick={() => onChange(max === undefined ? value + 1 : Math.min(max, value + 1))}>
        +
      </button>
    </div>
  );
}
