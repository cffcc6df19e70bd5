// The stylesheets of the smaller pages, loaded with the frame: in the frame's
// sheet they cost far less than each in a file of its own.
import './ticker/ticker.css';
import '../components/logList.css';
import '../components/switch.css';
import '../logs/logs.css';
import '../scheduling/scheduling.css';
import '../setup/setup.css';
import '../settings/settings.css';
import '../system/system.css';
