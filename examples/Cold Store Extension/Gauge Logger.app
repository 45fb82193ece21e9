Version=Gauge Logger 2.4
Vendor=North Site IT
