import { MessageSquareText } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function FeedbackPage() {
  return <PlaceholderPage title="意见反馈" subtitle="FEEDBACK" icon={MessageSquareText} />;
}
