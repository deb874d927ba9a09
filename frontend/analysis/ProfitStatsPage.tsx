import { TrendingUp } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function ProfitStatsPage() {
  return <PlaceholderPage title="利润统计" subtitle="PROFIT STATISTICS" icon={TrendingUp} />;
}
