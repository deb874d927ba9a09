import type { ReactNode, Ref } from 'react';
import { Search } from 'lucide-react';

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  inputRef?: Ref<HTMLInputElement>;
  /** Drawn after the field, e.g. a button that clears it. */
  trailing?: ReactNode;
  className?: string;
  /** "search" where the page wants the browser's own search field (its clear key and role). */
  type?: 'search';
}

/** The search bar of the list pages: a magnifier and one text field. */
export function SearchField({ value, onChange, placeholder, inputRef, trailing, className, type }: SearchFieldProps) {
  return (
    <label className={className ? `search-bar ${className}` : 'search-bar'}>
      <Search size={16} className="shrink-0 text-slate-400" aria-hidden />
      <input
        ref={inputRef}
        type={type}
        className="w-full bg-transparent text-sm text-slate-800 outline-none placeholder:text-slate-400 dark:text-slate-100"
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      {trailing}
    </label>
  );
}
