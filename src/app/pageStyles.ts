// The stylesheets of the smaller pages, loaded with the frame: in the frame's
// sheet they cost far less than each in a file of its own.
import './ticker/ticker.css';
import '../shared/components/logList.css';
import '../shared/components/switch.css';
import '../pages/platforms/logs/logs.css';
import '../pages/scheduling/scheduling.css';
import '../pages/setup/setup.css';
import '../pages/settings/settings.css';
import '../pages/system/system.css';
