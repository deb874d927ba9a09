import { MapPin } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function RegionAnalysisPage() {
  return <PlaceholderPage title="地区分析" subtitle="REGION ANALYSIS" icon={MapPin} />;
}
