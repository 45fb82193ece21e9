Version=Survey Camera 3.1
Vendor=North Site IT
