import { Component, type ErrorInfo, type ReactNode } from 'react';
import { TriangleAlert } from 'lucide-react';
import { navigateTo } from '../core/state/appStore';
import { EmptyState } from '../core/ui/EmptyState';
import { GlassCard } from '../core/ui/GlassCard';

interface PageErrorBoundaryProps {
  /** A new value (the next navigation) drops the error and draws the page again. */
  resetKey: unknown;
  children: ReactNode;
}

interface PageErrorBoundaryState {
  error: Error | null;
  resetKey: unknown;
}

/**
 * Holds a page that throws while drawing: the error face takes the page's
 * place, while the navigation column around it stays usable, and the error
 * goes to the console.
 */
export class PageErrorBoundary extends Component<PageErrorBoundaryProps, PageErrorBoundaryState> {
  state: PageErrorBoundaryState = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<PageErrorBoundaryState> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  static getDerivedStateFromProps(props: PageErrorBoundaryProps, state: PageErrorBoundaryState): Partial<PageErrorBoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { error: null, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('页面出错:', error, info.componentStack);
  }

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="page-container" role="alert">
        <GlassCard padding="lg">
          <EmptyState icon={TriangleAlert} title={`页面出错：${error.message}`}
            action={<button type="button" className="btn-primary mt-2" onClick={() => navigateTo('home')}>返回首页</button>} />
        </GlassCard>
      </div>
    );
  }
}
